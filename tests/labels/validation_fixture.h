#pragma once

// Label checks on the demo plant, as the demo operator, with the server clock pinned
// to 10/03/2024 12:00. The base label is a box of Cupim (1006) for the traced order
// 2019 (item 201901, lot 3) that passes every check.

#include "db/DataModule.h"
#include "labels/TEtiqueta.h"
#include "labels/ValidacaoEtiqueta.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QString>

#include <memory>
#include <vector>

namespace validationtest {

struct Mensagem {
    QString texto;
    int tamanho = 0;
    bool som = false;
};

// Holds one label the way the worker does and keeps every message shown.
class Alvo : public labels::ValidationTarget {
public:
    explicit Alvo(labels::TEtiqueta e) : etq(std::move(e)) {}
    labels::TEtiqueta& etiqueta() override { return etq; }
    QString dataBaseNameThread() const override { return QStringLiteral("data_base"); }
    bool validouEtq() const override { return ok; }
    void setValidouEtq(bool v) override { ok = v; }
    void MostraMensagem(const QString& texto, int tamanho, bool som) override { mensagens.push_back({texto, tamanho, som}); }

    labels::TEtiqueta etq;
    bool ok = true;
    std::vector<Mensagem> mensagens;
};

inline labels::TEtiqueta rotuloBase() {
    labels::TEtiqueta e;
    e.validaTesteira = true;
    e.origemProcessoLinha = QStringLiteral("D");
    e.idLinhaProducao = 1;
    e.idTabelaPcp = 2019;
    e.idItemTabelaPcp = 201901;
    e.codigoProduto = QStringLiteral("1006");
    e.sequencialProduto = 1006;
    e.unidadeMedidaProduto = QStringLiteral("U");
    e.numeroLote = 3;
    e.idParametroLote = 3;
    e.qtdEtiquetas = 1;
    e.qtdPC = 10;
    e.pesoLiquido = 20;
    e.pesoBruto = 21;
    e.tara = 1;
    e.validaTara = true;
    e.validaPeso = true;
    e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    e.dataImpressa = e.dataProducao;
    e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(0, 0));
    e.idIdioma = 1;
    e.producao = 1;
    return e;
}

class ValidationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        conn = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(conn);
    }
    static void TearDownTestSuite() {
        module.reset();
        if (conn)
            PQfinish(conn);
        conn = nullptr;
        tdb.reset();
    }
    void SetUp() override { tdb->pinClock(QStringLiteral("2024-03-10 12:00:00")); }
    void TearDown() override { tdb->pinClock(QString()); }

    // Runs the checks on a label; the verdict and the messages stay in the answer.
    static std::unique_ptr<Alvo> valida(labels::TEtiqueta e) {
        auto alvo = std::make_unique<Alvo>(std::move(e));
        labels::ValidacaoEtiqueta().ValidaEtiqueta(*alvo);
        return alvo;
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* conn = nullptr;
};

}  // namespace validationtest
