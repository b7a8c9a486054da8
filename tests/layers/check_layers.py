#!/usr/bin/env python3
"""Checks the layering of src/: every file includes headers only from its own
folder and from the layers its folder's library links (read from the
velmar_layer calls of the top CMakeLists.txt), and only the platform's
sources include SDL. Prints each offending include and fails if there is one.
The build enforces the same rule for compiled files; this also covers headers
that no source of their own layer includes."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
cmake = (root / 'CMakeLists.txt').read_text()

sees = {}
for name, deps in re.findall(r'^velmar_layer\((\w+)(?:\s+DEPS\s+([^)]*))?\)', cmake, re.M):
    visible = {name}
    for dep in (deps or '').split():
        m = re.fullmatch(r'velmar_(\w+)', dep)
        if m:
            if m.group(1) not in sees:
                sys.exit(f'layer {name} links {dep}, which is declared after it')
            visible |= sees[m.group(1)]
    sees[name] = visible
if not sees:
    sys.exit('no velmar_layer calls found in CMakeLists.txt')

folders = {p.name for p in (root / 'src').iterdir() if p.is_dir()}
problems = [f'src/{f}/ is not declared as a layer' for f in sorted(folders - sees.keys())]
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
for path in sorted((root / 'src').rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    layer = path.relative_to(root / 'src').parts[0]
    for header in include.findall(path.read_text(encoding='utf-8')):
        top = header.split('/')[0]
        rel = path.relative_to(root)
        if header.startswith('SDL') and not (layer == 'platform' and path.suffix == '.cpp'):
            problems.append(f'{rel}: includes {header}; only the platform\'s sources see SDL')
        elif '/' in header and top in folders and top not in sees.get(layer, {layer}):
            problems.append(f'{rel}: includes {header}, from a layer above {layer}')

for p in problems:
    print(p)
print(f'{len(sees)} layers checked' if not problems else f'{len(problems)} layering problems')
sys.exit(1 if problems else 0)
