#pragma once

#include <QString>

#include <optional>

namespace devices {

// The scale file: a text file another program writes with the current reading and
// the station deletes once it took it.
class ArquivoBalanca {
public:
    explicit ArquivoBalanca(QString caminho) : caminho_(std::move(caminho)) {}

    const QString& caminho() const { return caminho_; }
    bool existe() const;
    // The first line (8-bit text, without its line break); empty when the file cannot
    // be read. Reads at most a few kilobytes, whatever the file holds.
    std::optional<QString> primeiraLinha() const;
    // Deletes the file, trying again up to tentativas times in all; true when gone.
    bool apaga(int tentativas = 1) const;
    // Writes the line so that a reader never sees half of it (temporary file and
    // rename). Used by the scale simulator.
    bool escreve(const QString& linha) const;

    static constexpr qint64 LeituraMaxima = 4096;

private:
    QString caminho_;
};

}  // namespace devices
