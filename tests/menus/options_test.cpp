/*
 * Tests the options screen: the slider's mapping between x positions and volumes, Back via Escape
 * restoring both the setting and the platform mixer line, and the music and sound switches.
 * OptionsGame writes the menu archives per test, and each test builds its own game on them.
 */
#include "menus/Options.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "support/MenuTestGame.h"
#include "ui/Audio.h"

namespace velmar {
namespace {

using testing::RunFrame;
using testing::TempDir;
using testing::TestGame;

struct OptionsGame : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::WriteMenuArchives(dir.Str()); }
};

TEST(OptionsSlider, MapsTwoHundredPixelsToTheVolumeRange) {
    // Positions up to 420 give 0 and from 620 give 255, so 200 px cover the whole range and values
    // beyond it are clamped.
    for (const auto& [x, v] : {std::pair{300, 0}, std::pair{419, 0}, std::pair{420, 0}, std::pair{421, 1},
                               std::pair{619, 254}, std::pair{620, 255}, std::pair{700, 255}})
        EXPECT_EQ(SliderVolume(x), v) << x;
    EXPECT_EQ(SliderKnobX(0), 410);
    EXPECT_EQ(SliderKnobX(255), 609);
}

TEST_F(OptionsGame, OptionsBackRestoresSettingsAndTheMixer) {
    TestGame game(dir.Str());
    auto& form = *game.form;
    form.settings.MusicVolume = 100;
    form.SetScreen(Screen::Options);
    // 520 is halfway across the 200 px slider, which gives 128.
    form.input.MouseX = 520;  // music volume 128
    form.input.MouseY = 350;
    form.input.LeftButtonDown = true;
    RunFrame(form, 10);
    EXPECT_EQ(form.settings.MusicVolume, 128);
    uint32_t line = 0;
    ASSERT_TRUE(game.platform.GetLineVolume(2, line));
    EXPECT_EQ(line, 128u * 0x1000100u);
    form.input.LeftButtonDown = false;
    // Escape acts as Back, restoring the volume from entry in both the settings and the mixer.
    form.input.EscapePressed = true;
    for (int i = 0; i < 100 && form.shell.CurrentScreen == Screen::Options; ++i) RunFrame(form, 10);
    EXPECT_EQ(form.settings.MusicVolume, 100);
    ASSERT_TRUE(game.platform.GetLineVolume(2, line));
    EXPECT_EQ(line, 100u * 0x1000100u);
}

TEST_F(OptionsGame, MusicAndSoundSwitches) {
    std::filesystem::create_directories(dir.Path() / "Music");
    std::ofstream(dir.Path() / "Music" / "menu.mid") << "MThd";
    TestGame game(dir.Str());
    auto& form = *game.form;
    SetMusicOn(form, false);
    EXPECT_EQ(form.audio.CurrentTrack, 0);
    SetMusicOn(form, true);
    EXPECT_EQ(form.audio.CurrentTrack, 1);
    SetSoundsOn(form, false);
    // With audio unavailable, turning sounds on fails and the setting stays off.
    game.platform.SetAudioAvailable(false);
    SetSoundsOn(form, true);
    EXPECT_FALSE(form.settings.SoundsOn);
    game.platform.SetAudioAvailable(true);
    SetSoundsOn(form, true);
    EXPECT_TRUE(form.settings.SoundsOn);
    EXPECT_TRUE(form.soundOutput->Initialized());
}

}  // namespace
}  // namespace velmar
