#pragma once

namespace host {

// Tells the login how to build the station screen once the operator is accepted.
// Without it the login shows an empty window.
void registerStationScreen();
void unregisterStationScreen();

}  // namespace host
