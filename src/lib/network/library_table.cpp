// The "network" library's table: TCP connections and servers, UDP objects, host names, and
// HTTP, HTTPS and FTP transfers. Besides its own constants it names its three object types.
#include "lib/core/library_table.h"
#include "lib/network/network_commands.h"
#include "lib/network/network_data.h"

namespace tembrovia {
namespace {

// Each entry ties a script name to its command function, declared in network_commands.h, with a
// usage line (optional arguments in brackets, with their defaults) and a short description. The
// usage text should follow the order in which each command reads its arguments, such as
// ReceiveData's mode before its optional third argument, and the defaults it names should match
// those the command applies.
constexpr CommandEntry kNetworkCommands[] = {
    {"OpenConnection", CmdOpenConnection, "[id] = OpenConnection(id, host$, port)",
     "Connects to a TCP server."},
    {"CloseConnection", CmdCloseConnection, "CloseConnection(id)", "Closes a connection."},
    {"SendData", CmdSendData, "sent = SendData(id, data$)", "Sends bytes over a connection."},
    {"ReceiveData", CmdReceiveData, "data$, count, done = ReceiveData(id, mode[, arg])",
     "Receives everything, a number of bytes or a line from a connection."},
    {"CreateServer", CmdCreateServer, "[id] = CreateServer(id[, port = 0, interface$ = \"*\", backlog = 32])",
     "Listens for TCP connections."},
    {"CloseServer", CmdCloseServer, "CloseServer(id)", "Stops a server."},
    {"CreateUDPObject", CmdCreateUDPObject, "[id] = CreateUDPObject(id[, port = 0, interface$ = \"*\"])",
     "Opens a UDP socket."},
    {"CloseUDPObject", CmdCloseUDPObject, "CloseUDPObject(id)", "Closes a UDP socket."},
    {"SendUDPData", CmdSendUDPData, "sent = SendUDPData(id, data$, ip$, port)", "Sends one datagram."},
    {"ReceiveUDPData", CmdReceiveUDPData, "data$, ip$, port = ReceiveUDPData(id[, maxlength = 8192])",
     "Takes the next datagram, if one waits."},
    {"GetConnectionIP", CmdGetConnectionIP, "ip$ = GetConnectionIP(id)", "The peer's address of a connection."},
    {"GetConnectionPort", CmdGetConnectionPort, "port = GetConnectionPort(id)", "The peer's port of a connection."},
    {"GetLocalIP", CmdGetLocalIP, "ip$ = GetLocalIP(id[, type = #NETWORKCONNECTION])",
     "The local address of a connection, server or UDP object."},
    {"GetLocalPort", CmdGetLocalPort, "port = GetLocalPort(id[, type = #NETWORKCONNECTION])",
     "The local port of a connection, server or UDP object."},
    {"GetHostName", CmdGetHostName, "name$ = GetHostName()", "This machine's host name."},
    {"ToIP", CmdToIP, "ip$, t = ToIP(name$)", "Looks a host up: its first address and a table of names and addresses."},
    {"ToHostName", CmdToHostName, "name$, t = ToHostName(address$)",
     "Looks a host up: its official name and a table of names and addresses."},
    {"IsOnline", CmdIsOnline, "online = IsOnline()", "1 when a public web server can be reached, else 0."},
    {"SetNetworkTimeout", CmdSetNetworkTimeout, "SetNetworkTimeout(ms)",
     "How long network waits last without progress (0: no limit)."},
    {"DownloadFile", CmdDownloadFile, "data$, count = DownloadFile(url$[, table, func, userdata])",
     "Downloads over HTTP, HTTPS or FTP into a string or a file."},
    {"UploadFile", CmdUploadFile, "UploadFile(url$, table[, func, userdata])", "Uploads a string or a file over FTP."},
};

// RECEIVEALL to RECEIVELINE must keep the values CmdReceiveData switches on (kReceiveAll,
// kReceiveBytes, kReceiveLine), and NETWORKCONNECTION to NETWORKUDP those SocketOfType switches
// on; changing one side alone makes scripts get ERR_WRONGUSAGE or another mode. CLIENT, SERVER and
// UDPOBJECT take the type numbers the three object lists of NetworkData are built with, so they
// follow those constants.
constexpr ConstantEntry kNetworkConstants[] = {
    {"RECEIVEALL", nullptr, 0},
    {"RECEIVEBYTES", nullptr, 1},
    {"RECEIVELINE", nullptr, 2},
    {"FTPASCII", nullptr, 97},
    {"FTPBINARY", nullptr, 105},
    {"DOWNLOADFILE_STATUS", nullptr, 0},
    {"UPLOADFILE_STATUS", nullptr, 0},
    {"NETWORKCONNECTION", nullptr, 99},
    {"NETWORKSERVER", nullptr, 115},
    {"NETWORKUDP", nullptr, 117},
    {"CLIENT", nullptr, kTypeClient},
    {"SERVER", nullptr, kTypeServer},
    {"UDPOBJECT", nullptr, kTypeUdpObject},
};

}  // namespace

// Binds the name "network" to both tables and to InitNetworkLibrary, the start-up step that
// installs the network hooks and registers the three object lists.
const LibraryTable kNetworkLibrary{"network", kNetworkCommands, kNetworkConstants, InitNetworkLibrary};

}  // namespace tembrovia
