#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}
namespace devices {
struct TParametrizacaoPeriferico;
}

namespace acesso {

// Tells the station that the login side moved: the line list moved to another line
// (or was reopened), the process list moved (or was reopened).
class LoginNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void linhaAlterada();
    void processoAlterado();
};

// The login side of the station context, as the station screen reads and moves it:
// the operator's line and process, the origin of the line, the production place, the
// operator's rights and the terminal's device record. The login implements it; the
// station needs nothing else of the login form.
class LoginContext {
public:
    virtual ~LoginContext() = default;

    // --- line: the current row of the line list is the line worked on
    virtual db::Query& linhas() = 0;                                  // Q_Linha
    virtual QVariant linha(const QString& coluna) const = 0;          // null without a line or column
    virtual double empresaLinha() const = 0;                          // current company without a line
    virtual bool selecionaLinha(const QVariant& idLinhaProducao) = 0; // false when not in the list
    // Origin of the line for the station (TIPO_PROCESSO: "D", "E", "M", "I", "T").
    virtual QString origem() const = 0;
    virtual void setOrigem(const QString& tipoProcesso) = 0;

    // --- process of a line worked in stages: the current row of the process list
    virtual db::Query& processos() = 0;                               // Q_Processo
    virtual QVariant processo(const QString& coluna) const = 0;       // null without a process
    virtual bool selecionaProcesso(const QVariant& idProcesso) = 0;

    // --- operator
    virtual QString usuario() const = 0;                  // user proven by the password
    virtual double codigoUsuario() const = 0;
    virtual QString tipoPermissaoEstorno() const = 0;     // "T", "U" or empty
    virtual QString formaLeitura() const { return {}; }   // reversal reading: "L", "M", other, empty
    virtual bool usandoLocalProducao() const = 0;         // production booked per place
    virtual double idLocalProducao() const = 0;           // -1 without a place

    // --- terminal
    virtual QString arquivoBalanca() const = 0;           // scale file switch of the configuration
    virtual const devices::TParametrizacaoPeriferico& parametroPerifericoLogin() const = 0;
    // Printer port or printer name of the labels: the login's printer selector, trimmed.
    virtual QString portaImpressora() const = 0;

    virtual LoginNotifier* notificador() = 0;
};

}  // namespace acesso
