// Small audio files made in memory for the platform tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmar::testing {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A RIFF WAVE of `ms` milliseconds of a quiet square wave, 22050 Hz mono 16-bit.
inline std::vector<uint8_t> MakeWave(int ms) {
    const uint32_t rate = 22050;
    const uint32_t samples = rate * static_cast<uint32_t>(ms) / 1000;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe(out, 36 + samples * 2, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);  // bytes per second
    PutLe(out, 2, 2);         // block align
    PutLe(out, 16, 2);        // bits per sample
    PutTag(out, "data");
    PutLe(out, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) PutLe(out, (i / 50) % 2 ? 0x0400 : 0xFC00, 2);
    return out;
}

// A one-track MIDI file holding a single quarter-second note.
inline std::vector<uint8_t> MakeShortMidi() {
    const std::vector<uint8_t> track = {
        0x00, 0xC0, 0x00,        // piano
        0x00, 0x90, 0x3C, 0x64,  // middle C on
        0x30, 0x80, 0x3C, 0x00,  // off after 48 ticks (a quarter second at 120 bpm)
        0x00, 0xFF, 0x2F, 0x00,  // end of track
    };
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace velmar::testing
