#pragma once

// The error sound of the message windows: a sound file of the installation played
// without waiting, or the system beep when the file is missing. Failures are ignored.

#include <QString>

namespace ui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the file and returns at once.
    virtual void play(const QString& file) = 0;
    virtual void beep() = 0;
};

// The installation's sound file: setting KALDO_SOUND_ERRO, else the default path.
QString errorSoundFile();
constexpr const char* kDefaultErrorSound = "/usr/share/sounds/kaldo-station/Erro.wav";

// The OK sound of the reading windows: setting KALDO_SOUND_OK, else the default path.
QString okSoundFile();
constexpr const char* kDefaultOkSound = "/usr/share/sounds/kaldo-station/Ok.wav";

// Replaces the player (not owned); null restores the one that spawns aplay/paplay.
void setSoundPlayer(SoundPlayer* player);
SoundPlayer* soundPlayer();

// Plays `file` when it exists, otherwise beeps. Never throws.
void playErrorSound(const QString& file = errorSoundFile());
// The refusal beep of edits.
void beep();

}  // namespace ui
