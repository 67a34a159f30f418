#pragma once

#include "db/Query.h"
#include "labels/TEtiqueta.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

namespace labels {

// A layout that cannot be rendered; the text is shown to the operator as it is.
class ErroLayout : public std::runtime_error {
public:
    explicit ErroLayout(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The layout's data statement found nothing for the box: the label is not printed
// and the operator weighs again.
class LayoutSemDados : public ErroLayout {
public:
    using ErroLayout::ErroLayout;
};

// One value of a layout's data statement: its name, value and the type it is bound with.
struct TParametrosEtiqueta {
    QString nome;
    QVariant valor;  // null: no value
    db::ParamType tipoDados = db::ParamType::Text;
};

// The parameters of a template layout, in the order they were added.
class TParametrosEtiquetaList {
public:
    void Add(TParametrosEtiqueta Value) { m_itens.push_back(std::move(Value)); }
    const TParametrosEtiqueta& Get(int Index) const { return m_itens.at(size_t(Index)); }
    // The first entry named ParamName, ignoring letter case; none when there is none.
    const TParametrosEtiqueta* GetParam(const QString& ParamName) const;
    int Count() const { return int(m_itens.size()); }

    // Renders the template layout idLayout once for every row of its data statement,
    // bound from these entries, in the template of the terminal's printer resolution,
    // and sends all the labels to the port as one job (CR LF between them). True;
    // every failure is raised: ErroLayout with the operator's text (LayoutSemDados when
    // the statement found no row or the labels are blank), ImpressoraErro when the
    // printer did not take the job.
    bool ImprimirModeloZPL(const QString& porta, double idLayout) const;
    // The labels ImprimirModeloZPL sends, one text a row of the data statement, for a
    // printer resolution ("1" 203, "2" 300, "3" 600 dpi); nothing is sent or recorded.
    // Raises as ImprimirModeloZPL does.
    // sqlDados, when given, stands in for the layout's data statement.
    QStringList RenderizaModeloZPL(double idLayout, const QString& resolucao, const QString& sqlDados = {}) const;
    // The labels of a box as the one job that goes to the printer.
    static QString textoDoTrabalho(const QStringList& etiquetas);
    // RESOLUCAO_IMPRESSORA_ZEBRA of this terminal's device parameters; "1" without them.
    static QString resolucaoTerminal();

private:
    std::vector<TParametrosEtiqueta> m_itens;
};

// Which kind of layout binds the station's parameters: a few are bound for
// templates only, and field layouts bind the expiry date without its time.
enum class TipoLayout { Campos, Modelo };

// The station's parameters of layout data statements, filled from a label request.
// A value that needs the database (MAQUINA, CODIGO_EMPRESA, EMPRESA,
// EMPRESA_CONECTADA) is read when it is first asked for, on databaseName.
class ParametrosLayout {
public:
    ParametrosLayout(const TEtiqueta& etiqueta, TipoLayout tipo, QString databaseName);

    // The parameter of that name (ignoring case) when this kind of layout binds it.
    std::optional<TParametrosEtiqueta> parametro(const QString& nome);
    // Binds every parameter of the statement this kind of layout binds; the others
    // stay unbound (null).
    void vincula(db::Query& q);
    // The entries for the parameters that occur in a statement, in the table's order.
    TParametrosEtiquetaList lista(const QStringList& nomesNoSql);
    // The type a station parameter is bound with; none for a name the station does not bind.
    static std::optional<db::ParamType> tipoDoParametro(const QString& nome);
    // A value given by hand for the parameter nome (ignoring case), bound with the
    // parameter's own type instead of the request's value.
    void substitui(const QString& nome, const QVariant& valor) { m_substitutos.insert(nome.toUpper(), valor); }
    // The terminal whose device parameters MAQUINA names; empty: this terminal.
    void setTerminal(const QString& terminal) { m_terminal = terminal; }

private:
    QVariant empresa();
    const TEtiqueta& m_e;
    TipoLayout m_tipo;
    QString m_db;
    QString m_terminal;
    QMap<QString, QVariant> m_substitutos;
    std::optional<QVariant> m_empresa, m_maquina, m_empresaConectada;
};

// A parameter's value as the operator reads it: numbers in shortest form, dates
// "dd/mm/yyyy" (with the time when it has one), nothing for null.
QString textoValor(const QVariant& valor);

// "Etiqueta não impressa, faça a pesagem novamente.Layout (<id>) ! Parametros: " with
// every parameter of the statement (name = value, CR each) and their count.
QString mensagemSemDados(const QString& idLayout, db::Query& q);

// The shortest decimal text of a layout id ("12", "3.5").
QString textoId(double id);

// RegistraUsoLayout for a printed label. The usage date is bookkeeping: a failure
// never fails the label and is written to standard error.
void registraUsoLayout(const QString& databaseName, double idLayout);

}  // namespace labels
