#pragma once

#include "labels/PrinterOutput.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace labels {

// The label worker's message step: shows a text to the operator with its font size
// and, when asked, the error sound; it runs on the screen thread and returns once
// the operator closed the message. May be empty (nothing shown).
using MensagemOperador = std::function<void(const QString& texto, int tamanhoFonte, bool somErro)>;

// Why a label did not reach its printer, where the box's undo needs it.
struct FalhaImpressao {
    PrinterFault tipo = PrinterFault::None;
    QString estado;  // the printer's state text with PrinterFault::NotReady
    // The printer took bytes of the label and never confirmed them (frozen, not
    // draining): the label may still come out later and must be discarded.
    bool podeSair() const { return tipo == PrinterFault::Unconfirmed; }
    // The undo motive: "04-" + the printer's state for a printer not ready; for a
    // label that may still come out, "04-Falha na impressão" saying it must be
    // discarded; else "04-Falha na impressão".
    QString motivo() const;
};

// A printer output that failed where the caller has to handle it.
class ImpressoraErro : public std::runtime_error {
public:
    explicit ImpressoraErro(const QString& message, FalhaImpressao falha = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_falha(std::move(falha)) {}
    QString message() const { return m_message; }
    const FalhaImpressao& falha() const { return m_falha; }

private:
    QString m_message;
    FalhaImpressao m_falha;
};

// What the operator is told, after the failure's own text, of a label that may still
// come out of the printer (FalhaImpressao::podeSair).
QString textoEtiquetaPodeSair();

// Where a port name sends a label.
enum class RotaImpressora {
    Spooler,           // raw job on a queue chosen by name
    DispositivoTexto,  // text job on the current printer
    ImpressoraSistema, // raw job on the current printer, unfiltered
    Porta,             // network printer, device or file opened by name
};
// For a label file: "GENERIC" in any letter case the spooler; "TSPRN" and "PRN"
// (exactly so) the text device; any other name a port.
RotaImpressora rotaArquivo(const QString& porta);
// For a label text: as for a file, except that "PRN" is the system's printer.
RotaImpressora rotaTexto(const QString& porta);

// Everything here runs under the print lock the label worker holds for its whole
// run: one label at a time in the process, and the process's current printer
// (which a spooler job may change) changes under it. Every wait is bounded by the
// printer time-outs of the installation settings.

// Sends a rendered label file: its lines joined with nothing between them, in the
// file's own bytes on every route (the layout wrote them in the printer's code page),
// followed by CR LF on the port and text-device routes. A missing file
// fails silently; every other failure is shown through `mostra` (font 20, error
// sound). `disparaSomErro` is the worker's flag: cleared at the start, set by any
// failure. A file that cannot be read whole sends nothing. True when all went well
// (an empty file sends nothing and succeeds); on failure `falha`, when given, says why.
// A network printer that is not ready, before or after taking the label, shows
// "Problemas na impressora <porta>: <state>!" alone. A label the printer took and
// never confirmed may still come out: its message goes on to say so.
bool EnviaArquivoPorta(const QString& arquivo, const QString& porta, bool& disparaSomErro,
                       const MensagemOperador& mostra, FalhaImpressao* falha = nullptr);

// Sends a label text as UTF-8 (followed by CR LF except on the spooler route); a
// blank text sends nothing. Throws ImpressoraErro "Problemas ao abrir conexão com a
// porta <porta> da impressora !" on any failure, or "Problemas na impressora <porta>:
// <state>!" for a network printer that is not ready; when the printer took bytes of
// it and never confirmed them, the text goes on to say the label may still come out.
void EnviaTextoImpressora(const QString& texto, const QString& porta);

// The bytes a port (network printer, device, file) gets for a label file's contents:
// its lines joined with nothing between them, in the 8-bit code page, then CR LF;
// empty when the file holds no text.
QByteArray dadosArquivoPorta(const QByteArray& conteudoArquivo);
// The bytes a port gets for a label text: UTF-8, then CR LF; empty for a blank text.
QByteArray dadosTextoPorta(const QString& texto);

// Submits the text's UTF-8 bytes as one raw spooler job ("Spooler Document Name").
// The first queue whose name contains the fragment (ignoring case) becomes the
// process's current printer; with none, the current printer stays. False when the
// spooler could not be asked or the job was not accepted whole.
bool EnviaRawImpressora(const QString& fragmento, const QString& texto);
// The same with bytes sent as they are (a label file).
bool EnviaRawImpressora(const QString& fragmento, const QByteArray& dados);

}  // namespace labels
