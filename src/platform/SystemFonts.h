// Faces installed on the system, found through fontconfig: an installed game
// carries no font files of its own.
#pragma once

#include <memory>
#include <string>

namespace velmar {

// Each platform owns one: fontconfig's view of the system's fonts is loaded
// at the first question and released with the owner.
class SystemFonts {
public:
    SystemFonts();
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // The file of `family` in the regular or bold style. With exactFamily,
    // empty unless that family itself is installed; without, the system's
    // best substitute (empty only when fontconfig finds no font at all).
    std::string File(const std::string& family, bool bold, bool exactFamily = true);

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
};

}  // namespace velmar
