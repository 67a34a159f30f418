#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

class Query;

// Shared lookups of the station. Each opens its own short-lived query on the named
// database ("Data_Base" unless given) and raises what the database raises.
// Table, column, sequence and condition texts are program constants, never operator input.

QString NomeEmpresa(double codigoEmpresa);
QString UsuarioBanco();
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& colunaChave,
                    const QVariant& valorChave, const QString& condicao = {},
                    const QString& databaseName = QStringLiteral("Data_Base"));
QVariant ValorConfiguracao(const QString& coluna);
int EmpresaAtual();
double ProximoValorSequencia(const QString& sequencia,
                             const QString& databaseName = QStringLiteral("Data_Base"));
QDateTime DataHoraServidor(const QString& databaseName = QStringLiteral("Data_Base"));
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);
// The key's list replaced by these values in one statement; nothing is sent when the
// session already holds exactly them.
void GravaClausulaIn(int chave, const QVector<QVariant>& valores);
QString ObtemNomeTerminal();
void RegistraUsoLayout(const QString& databaseName, double idLayout);

QString SubstituiTexto(const QString& texto, const QString& procura, const QString& substituto);
void SubstituiNoSQL(Query& q, const QString& procura, const QString& substituto);
QString AlternaTrechoSQL(const QString& sql, const QStringList& blocos, bool habilita);
void AlternaTrechoSQL(Query& q, const QStringList& blocos, bool habilita);
QString ValorAposIgual(const QString& texto);
QString HexParaUnicode(const QString& hex);

// Number and date texts in the library's format: "." decimal separator, "dd/mm/yyyy".
QString FormatNumber(double v);
QString FormatDate(const QDate& d);

}  // namespace db
