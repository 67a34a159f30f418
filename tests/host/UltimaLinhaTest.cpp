// The line the order list was last reset for is remembered across station screens
// of one library load and forgotten when the library finishes.
#include "HostFixture.h"

#include "host/Entries.h"
#include "station/StationContext.h"

using UltimaLinhaTest = HostFixture;

TEST_F(UltimaLinhaTest, LibExitForgetsTheLastLine) {
    station::ultimaLinhaSelecionada() = QStringLiteral("Desossa Bovina");
    host::callLibExit();
    EXPECT_TRUE(station::ultimaLinhaSelecionada().isEmpty());
}
