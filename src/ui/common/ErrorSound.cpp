/*
 * Plays a short sound file through an external program, or beeps when there is no such file. Both
 * playing functions go through the current player, the process-based one until another is set, and
 * swallow every exception so that callers need no try block.
 */
#include "ui/common/ErrorSound.h"

#include "core/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ui {

namespace {

// Hands the file to the desktop's sound player, detached, so the window never waits.
class ProcessSoundPlayer : public SoundPlayer {
public:
    void play(const QString& file) override {
        // aplay is tried only when paplay is not found; the first program found ends the search.
        for (const char* program : {"paplay", "aplay"}) {
            const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(program));
            if (exe.isEmpty())
                continue;
            QStringList args;
            if (QLatin1String(program) == QLatin1String("aplay"))
                args << QStringLiteral("-q");
            args << file;
            QProcess::startDetached(exe, args);
            return;
        }
    }
    void beep() override { QApplication::beep(); }
};

ProcessSoundPlayer g_default;
SoundPlayer* g_player = nullptr;

}  // namespace

QString errorSoundFile() { return core::setting(QStringLiteral("KALDO_SOUND_ERRO"), QString::fromLatin1(kDefaultErrorSound)); }

QString okSoundFile() { return core::setting(QStringLiteral("KALDO_SOUND_OK"), QString::fromLatin1(kDefaultOkSound)); }

// Only the pointer is kept, so the player must outlive its use here; set null before destroying
// it.
void setSoundPlayer(SoundPlayer* player) { g_player = player; }
SoundPlayer* soundPlayer() { return g_player ? g_player : &g_default; }

void playErrorSound(const QString& file) {
    try {
        // isFile is false for a folder as well as for a missing path, so both beep.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            soundPlayer()->play(file);
        else
            soundPlayer()->beep();
    } catch (...) {
    }
}

void beep() {
    try {
        soundPlayer()->beep();
    } catch (...) {
    }
}

}  // namespace ui
