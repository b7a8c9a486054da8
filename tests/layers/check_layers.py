#!/usr/bin/env python3
"""Checks the layering of src/: every file includes headers only from its own
folder and from the layers its folder's library links (read from the
velmar_layer calls of the top CMakeLists.txt), and only the platform's
sources include SDL. The tests of a layer (tests/<layer>/) and its test
support (tests/support/<layer>/) follow the same rule, for the headers of
src/, of the test support and of the driver (above every layer). Prints each
offending include and fails if there is one. The build enforces the same rule
for compiled files; this also covers headers that nothing of their own layer
includes."""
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

# The tests: a layer's tests and test support see what the layer sees, plus
# the support of those layers. Folders of tests that are not layers hold whole
# games and see everything.
top_layer = list(sees)[-1]
support_root = root / 'tests' / 'support'
support_layer = {}
for path in support_root.rglob('*.h'):
    folder = path.relative_to(support_root).parts
    support_layer[path.name] = folder[0] if len(folder) > 1 else top_layer
tests_cmake = (root / 'tests' / 'CMakeLists.txt').read_text()
awaiting = set()
m = re.search(r'set\(VELMAR_TESTS_AWAITING_MOVE([^)]*)\)', tests_cmake)
if m:
    awaiting = {f'tests/{name}' for name in m.group(1).split()}
test_files = [(p, p.relative_to(root / 'tests').parts[0]) for p in (root / 'tests').glob('*/*')]
test_files += [(p, p.relative_to(support_root).parts[0]) for p in support_root.glob('*/*')]
for path, layer in sorted(test_files):
    rel = path.relative_to(root)
    if path.suffix not in ('.h', '.cpp') or layer not in sees or str(rel) in awaiting:
        continue
    for header in include.findall(path.read_text(encoding='utf-8')):
        top = header.split('/')[0]
        name = header.split('/')[-1]
        if top == 'support' and name in support_layer and support_layer[name] not in sees[layer]:
            problems.append(f'{rel}: includes {header}, test support of {support_layer[name]}, above {layer}')
        elif top in folders and top not in sees[layer]:
            problems.append(f'{rel}: includes {header}, from a layer above {layer}; the test belongs in tests/{top}/ or above')
        elif top == 'drive' and layer != top_layer:
            problems.append(f'{rel}: includes {header}, from the driver, above every layer; the test belongs in tests/{top_layer}/')

for p in problems:
    print(p)
print(f'{len(sees)} layers checked' if not problems else f'{len(problems)} layering problems')
sys.exit(1 if problems else 0)
