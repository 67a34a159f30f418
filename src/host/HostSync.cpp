#include "host/HostSync.h"

#include "core/Prompt.h"
#include "db/DataModule.h"
#include "db/Query.h"
#include "host/Lifecycle.h"
#include "ui/common/TF_Erro.h"

#include "ui/common/WidgetPrompter.h"

#include <memory>

namespace host {

namespace {

const QString kPrefix = QStringLiteral("*BDE*");

void installPrompter() {
    static std::unique_ptr<ui::WidgetPrompter> prompter;
    if (!prompter)
        prompter = std::make_unique<ui::WidgetPrompter>();
    core::setPrompter(prompter.get());
}

}  // namespace

QStringList consumeHostParams(db::Database& database) {
    // Read and delete in one statement: a row the host adds meanwhile is neither lost
    // unread nor read twice. The view shows only this session's rows.
    db::Query q(database);
    q.setSql(QStringList{
        QStringLiteral("with lidas as (delete from kaldo.kaldo_session where name like '*BDE*%'"),
        QStringLiteral("               returning name, c_value, n_value)"),
        QStringLiteral("select * from lidas order by n_value"),
    });
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        name.remove(kPrefix);
        lines << name + QLatin1Char('=') + q.fieldByName(QStringLiteral("C_VALUE")).asString();
    }
    return lines;
}

int languageOf(const QStringList& params) {
    for (const QString& line : params) {
        int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("LANGUAGE"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        int n = line.mid(eq + 1).trimmed().toInt(&ok);
        return ok && n >= 1 && n <= 3 ? n : 1;
    }
    return 1;
}

void dbSync(PGconn* handle) {
    if (!startUp())
        throw std::runtime_error("the station library has been finished or has no GUI application");
    if (!handle)
        throw db::DbError(QStringLiteral("DBSync: no database connection was handed over"));

    // From here on every error that escapes a handler is shown translated.
    core::setErrorHandler([](QObject* sender, const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
    });
    installPrompter();

    db::Database& database = db::DataModule_Library->Database1;
    database.detach();  // an adopted handle is only let go, the host keeps it open
    database.adopt(handle);

    const QStringList params = consumeHostParams(database);

    // The list is replaced whole: nothing of an earlier one survives.
    database.detach();
    database.setParams(params);
    database.adopt(handle);
    // Without the installation's role password the session reads nothing of the
    // station's: say so now rather than as empty lists.
    if (!database.estacaoHabilitada())
        throw db::DbError(QStringLiteral("Senha da role KALDO_USER não confere. Verifique a configuração da instalação."));

    db::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(languageOf(params));

    // The company the host set on its session, for when a lost connection is reset.
    db::DataModule_Library->rememberCompany();
}

}  // namespace host
