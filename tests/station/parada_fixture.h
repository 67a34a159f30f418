#pragma once

// Production stoppages on a demo plant database of their own, connected as the demo
// operator (a role with the operators' grants only). The station is ESTACAO-SERIAL on
// line 1 "Desossa Bovina"; the server clock is pinned; modal windows answered by script.
#include "db/DataModule.h"
#include "station/GradeBlocos.h"
#include "station/TF_ControleParadaProducao.h"
#include "support/TestDatabase.h"
#include "ui/common/Guard.h"
#include "ui/common/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class ParadaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        module = std::make_unique<db::TDataModule_Library>();
        qputenv("ClientName", "ESTACAO-SERIAL");
        host = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        module->Database1.adopt(host);
        // A box of ESTACAO-SERIAL on line 1 for order 2001 on 12/03/2024 makes that
        // order the station's active order of the day.
        tdb->exec(QStringLiteral(
            "INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
            "sequencial_produto, id_linha_producao, numero_caixa, peso, data_producao, nome_terminal, producao) "
            "VALUES (990000001, 2001, 200101, 1001, 1, '000990000001', 20, "
            "CAST('2024-03-12 00:00:00' AS timestamp(0)), 'ESTACAO-SERIAL', 1)"));
    }
    static void TearDownTestSuite() {
        module.reset();
        if (host)
            PQfinish(host);
        host = nullptr;
        tdb.reset();
    }
    void SetUp() override {
        tdb->pinClock(QStringLiteral("2024-03-12 10:00:00"));
        tdb->exec(QStringLiteral("DELETE FROM kaldo_pcp.controle_parada_producao"));
        tdb->exec(QStringLiteral("UPDATE kaldo_pcp.parametros SET tempo_ocioso_ctrl_paradas = 10 WHERE codigo_empresa = 1"));
    }
    void TearDown() override { tdb->pinClock(QString()); }

    // The stoppages, one line each:
    // "inicio|final|ordem|linha|estacao|operador|origem|motivo".
    std::string paradas() const {
        const QString s = tdb->scalar(QStringLiteral(
            "SELECT string_agg(concat_ws('|', to_char(data_hora_inicio, 'YYYY-MM-DD HH24:MI:SS'), "
            "coalesce(to_char(data_hora_final, 'YYYY-MM-DD HH24:MI:SS'), '-'), id_tabela_pcp, id_linha_producao, "
            "estacao_trabalho, operador, origem_parada, coalesce(CAST(id_categoria_parada_motivo AS text), '-')), "
            "E'\\n' ORDER BY id_controle_parada_producao) FROM kaldo_pcp.controle_parada_producao"));
        return s.toStdString();
    }
    int abertas() const {
        return tdb->scalar(QStringLiteral("SELECT count(*) FROM kaldo_pcp.controle_parada_producao "
                                          "WHERE data_hora_final IS NULL")).toInt();
    }

    // Index of the tile that shows a text, -1 without.
    static int bloco(station::GradeBlocos* g, const QString& texto) {
        for (int i = 0; i < g->quantidade(); ++i)
            if (g->rotulo(i)->text() == texto)
                return i;
        return -1;
    }
    // A tap on the tile showing the text.
    static void toca(TF_ControleParadaProducao* w, station::GradeBlocos* g, const QString& texto) {
        const int i = bloco(g, texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        g->ensureWidgetVisible(g->bloco(i));
        QTest::mouseClick(g->rotulo(i), Qt::LeftButton);
        w->TimerEfeitoTimer();
    }
    // Names category and motive and goes back to work.
    static void escolheEVolta(TF_ControleParadaProducao* w, const QString& categoria, const QString& motivo) {
        toca(w, w->DBCtrlGrid1, categoria);
        toca(w, w->DBCtrlGrid2, motivo);
        w->B_Voltar->click();
    }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::TDataModule_Library> module;
    static inline PGconn* host = nullptr;
};
