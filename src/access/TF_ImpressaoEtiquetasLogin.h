#pragma once

#include "access/LoginConnection.h"
#include "access/LoginContext.h"
#include "access/StationScreenView.h"
#include "db/Query.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "ui/common/TCF_Login.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;

// The station login: the operator proves his database password and picks line,
// process and printer port; then the station screen opens modally on top of it.
// The station screen reads the queries and the context fields below for as long as
// it is open. The onChange/afterOpen hooks of Q_Linha and Q_Processo belong to the
// login; others follow them through linhaAlterada/processoAlterado.
class TF_ImpressaoEtiquetasLogin : public TCF_Login, public acesso::LoginContext {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasLogin() override;

    // --- queries, all on the shared connection
    db::Query Q_Direitos;                // process-type flags of the user
    db::Query Q_Linha;                   // lines the user may label (list of the line selectors)
    db::Query Q_LinhaPadrao;             // first row: the user's default line
    db::Query Q_Processo;                // processes of the current line (lines with stages)
    db::Query Q_DireitosUsuarioEstorno;  // reversal rights for the current line's company
    db::Query Q_ProducaoPorLocal;        // producao_por_local of the company
    db::Query Q_OrdemAtiva;              // active orders with open hour history of the line
    db::Query Q_LocalProducao;           // the user's production place
    db::Query Q_CodigoUsuario;           // numeric id of the user

    // --- controls (Edit1 user, Edit2 password come from TCF_Login)
    QLabel* lblLinha = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;  // lines: Q_Linha, ID_LINHA_PRODUCAO / DESCRICAO
    QLabel* lblProcesso = nullptr;
    QComboBox* cmbProcessos = nullptr;       // processes: Q_Processo, ID_PROCESSO / DESCRICAO_PROCESSO
    QGroupBox* GroupBox1 = nullptr;          // "Porta Impressora"
    QComboBox* ComboBox1 = nullptr;          // printer 1 port, free text allowed

    // --- station context, login side
    QString v_origem;          // TIPO_PROCESSO of the line
    QString current_user;      // user proven by the password check
    double codigo_user = 0;    // its USER_ID
    QString arquivo_balanca;   // configured scale file path; empty: none
    devices::TParametrizacaoPeriferico parametroPeriferico;
    bool UsandoLocalProducao = false;
    double ID_Local_Producao = -1;
    bool conectou = false;

    // Check connection ("Database_Login_Etiqueta").
    acesso::LoginConnection Database_Login;

    // The station screen while it is open (created through the factory).
    QPointer<QDialog> F_ImpressaoEtiquetas;
    acesso::StationScreenView* stationView() const;

    // --- handlers
    void FormShow() override;
    void FormActivate();
    // Keys: Enter confirms, Esc cancels (the base login's FormKeyDown).
    void B_OkClick() override;
    void B_CancelClick() override;
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox2Exit();
    void Q_LinhaAfterScroll();
    void Q_DireitosUsuarioEstornoBeforeOpen();
    // Reopens the reversal rights for the current line's company (binds first).
    void ReabreDireitosUsuarioEstorno();

    // Shows or hides the process selector for the current line and adapts the
    // station screen when it exists.
    void AdaptaSeletorProcesso();
    // The station screen's side of it, for the current line and process.
    void AdaptaTelaEstacao();
    // UsandoLocalProducao from the company's production parameters.
    void AtualizaUsandoLocalProducao();

    // Moves Q_Linha to a line (the station screen's line selector); false when absent.
    bool SelecionaLinha(const QVariant& idLinhaProducao);
    // Moves Q_Processo to a process of the current line; false when absent.
    bool SelecionaProcesso(const QVariant& idProcesso);
    // Company of the current line; the current company when there is no line.
    double EmpresaLinha() const;

    // --- LoginContext: what the station screen reads and moves
    db::Query& linhas() override { return Q_Linha; }
    QVariant linha(const QString& coluna) const override;
    double empresaLinha() const override { return EmpresaLinha(); }
    bool selecionaLinha(const QVariant& idLinhaProducao) override { return SelecionaLinha(idLinhaProducao); }
    QString origem() const override { return v_origem; }
    void setOrigem(const QString& tipoProcesso) override { v_origem = tipoProcesso; }
    db::Query& processos() override { return Q_Processo; }
    QVariant processo(const QString& coluna) const override;
    bool selecionaProcesso(const QVariant& idProcesso) override { return SelecionaProcesso(idProcesso); }
    QString usuario() const override { return current_user; }
    double codigoUsuario() const override { return codigo_user; }
    QString tipoPermissaoEstorno() const override;
    QString formaLeitura() const override;
    bool usandoLocalProducao() const override { return UsandoLocalProducao; }
    double idLocalProducao() const override { return ID_Local_Producao; }
    QString arquivoBalanca() const override { return arquivo_balanca; }
    const devices::TParametrizacaoPeriferico& parametroPerifericoLogin() const override { return parametroPeriferico; }
    QString portaImpressora() const override;
    acesso::LoginNotifier* notificador() override { return &m_notificador; }

signals:
    void linhaAlterada();     // Q_Linha moved to another line, or was reopened
    void processoAlterado();  // Q_Processo moved or was reopened

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaQueries();
    void montaControles();
    void linhaMudou();     // Q_Linha notification
    void processoMudou();  // Q_Processo notification
    void preencheSeletor(db::Query& q, QComboBox* combo, const QString& key, const QString& text);
    void abreLinhas();
    void abreProcessos();
    void salvaPortaImpressora();
    bool confereSenha();
    void exigeOrdemAtiva();
    bool buscaLocalProducao();
    QVariant valorLinha(const QString& field) const;  // null without a current line

    acesso::LoginNotifier m_notificador;
    QString m_linhaAtual;           // line the last scroll notification was for
    bool m_linhasCarregadas = false;
    bool m_processosCarregados = false;
    bool m_preenchendo = false;     // refilling a selector: its notifications are not moves
    bool m_ativacaoFalhou = false;  // activation failed since the last show: not retried
};
