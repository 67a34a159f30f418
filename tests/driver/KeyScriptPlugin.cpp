// The generic plugin that starts a key script in the program that loads it.
#include "KeyScript.h"

#include <QGenericPlugin>

class KeyScriptPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kaldokeys.json")
public:
    QObject* create(const QString& name, const QString& spec) override {
        if (name.compare(QLatin1String("kaldokeys"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new KeyScript(spec);
    }
};

#include "KeyScriptPlugin.moc"
