// The commands of the "network" library, registered by library_table.cpp.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Connections (connection_commands.cpp).
int CmdOpenConnection(VMState* state);
int CmdCloseConnection(VMState* state);
int CmdSendData(VMState* state);
int CmdReceiveData(VMState* state);
int CmdGetConnectionIP(VMState* state);
int CmdGetConnectionPort(VMState* state);
int CmdGetLocalIP(VMState* state);
int CmdGetLocalPort(VMState* state);
// Servers and UDP objects (server_commands.cpp).
int CmdCreateServer(VMState* state);
int CmdCloseServer(VMState* state);
int CmdCreateUDPObject(VMState* state);
int CmdCloseUDPObject(VMState* state);
int CmdSendUDPData(VMState* state);
int CmdReceiveUDPData(VMState* state);
// Hosts and the timeout (host_commands.cpp).
int CmdGetHostName(VMState* state);
int CmdToIP(VMState* state);
int CmdToHostName(VMState* state);
int CmdIsOnline(VMState* state);
int CmdSetNetworkTimeout(VMState* state);
// Downloads and uploads (transfer_commands.cpp).
int CmdDownloadFile(VMState* state);
int CmdUploadFile(VMState* state);

}  // namespace tembrovia
