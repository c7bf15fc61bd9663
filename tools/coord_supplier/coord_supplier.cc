// The coordinate supplier: serves vehicle positions read from a track file
// to the fleet link, or makes such a track from a route of a road network.
//
//   coord_supplier make-track <network folder> <from node> <to node> <out.trk>
//   coord_supplier [--service NAME] [--track FILE] [--spread SECONDS]
//                  [--interval-ms MS] [--copy-data PEER] [--linger-s SECONDS]
//
// make-track: the car route between two nodes of the network (node ids, as
// the network numbers them), a position each second. It opens the network,
// so no program may have that network's map set open meanwhile.
//
// Serving: registers the service (default "Dalvero") in the display's socket
// folder and advises every vehicle with an advise loop its next track point
// each interval (default 1000 ms). The track defaults to $TEBIN_SUPPLIER_TRACK,
// else "supplier.trk" beside the program. With --copy-data the positions go
// as copy-data texts to PEER instead ("START", positions, "STOP" at the end).
// The program ends on SIGINT or SIGTERM. Given a linger time (--linger-s,
// else $TEBIN_SUPPLIER_LINGER_S, which the fleet link sets in a supplier it
// starts) it also ends, saying so in one line, when no conversation has been
// open for that long: after the last one closed, or after its start when
// none ever came (a link that started it and gave up). Without one, as
// started by hand, it serves until it is ended.
//
// A failure ends the program with one line on its error output that says
// what to put right: the fleet link shows that line to the user.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fleet/engine/fleet_supplier_link.h"
#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "netdb/db/result_codes.h"
#include "tools/coord_supplier/linger_time.h"
#include "tools/coord_supplier/route_track.h"
#include "tools/coord_supplier/supplier_service.h"
#include "tebin/core/env.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: coord_supplier make-track <network folder> <from node> <to node> <out.trk>\n"
               "       coord_supplier [--service NAME] [--track FILE] [--spread S] [--interval-ms MS]\n"
               "                      [--copy-data PEER] [--linger-s S]\n"
               "make-track: the nodes are node ids of the network in the folder (a map set's rete/)\n");
  return 2;
}

// Why the network in `folder` did not open, and what to do about it.
std::string OpenFailure(int result, const std::string& folder) {
  switch (result) {
    case tebin::DBERR_ALREADY_OPEN:
      return "the network in " + folder +
             " is in use: a program has its map set open; close the set there, or name a copy of the folder";
    case tebin::DBERR_NOT_FOUND:
      return "there is no network in " + folder + ": name the folder that holds its db.dat (a map set's rete/)";
    case tebin::DBERR_OLD_VERSION:
      return "the network in " + folder + " is older than version 3.0";
    default:
      return "cannot read the network in " + folder + " (network result " + std::to_string(result) + ")";
  }
}

bool ParseInt(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

int MakeTrack(int argc, char** argv) {
  long from = 0, to = 0;
  if (argc != 6 || !ParseInt(argv[3], 1, UINT32_MAX, &from) || !ParseInt(argv[4], 1, UINT32_MAX, &to)) return Usage();
  std::string main = argv[2];
  if (main.empty() || main.back() != '/') main += '/';
  char work[] = "/tmp/coord_supplier.XXXXXX";
  if (!mkdtemp(work)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string temp = std::string(work) + "/tmp/", backup = std::string(work) + "/bak/";
  tebin::Env::Default()->CreateDir(backup);
  tebin::CNetDB db;
  if (const int r = db.Open(main, temp, backup, tebin::DefaultStartBudgets(), tebin::DefaultMaxBudgets()); r != 0) {
    std::fprintf(stderr, "coord_supplier: %s\n", OpenFailure(r, main).c_str());
    return 1;
  }
  std::string error;
  const std::vector<tebin::TrackPoint> track =
      tebin::RouteTrack(&db, static_cast<uint32_t>(from), static_cast<uint32_t>(to), &error);
  db.Close();
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  if (track.empty()) {
    std::fprintf(stderr, "coord_supplier: %s\n", error.c_str());
    return 1;
  }
  if (!tebin::Env::Default()->ReplaceFileContents(argv[5], tebin::EncodeTrackFile({}, track))) {
    std::fprintf(stderr, "coord_supplier: cannot write %s\n", argv[5]);
    return 1;
  }
  std::printf("%zu points\n", track.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "make-track") return MakeTrack(argc, argv);

  std::string service = "Dalvero", copy_peer;
  const char* env_track = std::getenv("TEBIN_SUPPLIER_TRACK");
  std::string track_path = env_track && *env_track ? env_track : ProgramFolder() + "supplier.trk";
  // Where the track's name came from, for the message when it cannot be read.
  std::string track_source =
      env_track && *env_track ? "named by TEBIN_SUPPLIER_TRACK" : "the default, beside the program";
  long spread = 20, interval_ms = 1000;
  const char* linger_option = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--service" && has_value) service = argv[++i];
    else if (a == "--track" && has_value) track_path = argv[++i], track_source = "named by --track";
    else if (a == "--copy-data" && has_value) copy_peer = argv[++i];
    else if (a == "--spread" && has_value && ParseInt(argv[i + 1], 0, 100000, &spread)) ++i;
    else if (a == "--interval-ms" && has_value && ParseInt(argv[i + 1], 10, 60000, &interval_ms)) ++i;
    else if (a == "--linger-s" && has_value) linger_option = argv[++i];
    else return Usage();
  }
  long linger_s = 0;
  std::string error;
  if (!tebin::ChooseLingerSeconds(linger_option, std::getenv(tebin::kSupplierLingerVariable), &linger_s, &error)) {
    std::fprintf(stderr, "coord_supplier: %s\n", error.c_str());
    return 1;
  }

  std::string data;
  std::vector<tebin::TrackPoint> track;
  if (!tebin::Env::Default()->ReadFileToString(track_path, &data)) {
    std::fprintf(stderr,
                 "coord_supplier: cannot read the track %s (%s): make one with \"coord_supplier make-track "
                 "<network folder> <from node> <to node> <out.trk>\" and name it with --track or "
                 "TEBIN_SUPPLIER_TRACK, or put it beside the program as supplier.trk\n",
                 track_path.c_str(), track_source.c_str());
    return 1;
  }
  if (!tebin::DecodeTrackFile(data, &track, &error) || track.empty()) {
    std::fprintf(stderr, "coord_supplier: %s is not a track with positions (%s): make it again with make-track\n",
                 track_path.c_str(), error.empty() ? "it holds none" : error.c_str());
    return 1;
  }
  const std::string folder = tebin::ipc::DefaultSocketFolder(&error);
  if (folder.empty()) {
    std::fprintf(stderr, "coord_supplier: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);

  tebin::SupplierService handler(std::move(track), static_cast<int>(spread));
  tebin::ipc::IpcServer server(&handler);
  handler.set_server(&server);
  if (copy_peer.empty() && !server.Register(folder, service)) {
    if (server.taken())
      std::fprintf(stderr,
                   "coord_supplier: another program already serves %s: link to that one, or end it, or give this "
                   "one another name with --service\n",
                   service.c_str());
    else
      std::fprintf(stderr, "coord_supplier: cannot serve %s: %s\n", service.c_str(), server.error().c_str());
    return 1;
  }
  const auto send_copy = [&](const std::string& text) {
    std::string err;
    return tebin::ipc::SendCopyData(folder, copy_peer, 0, text, &err);
  };
  if (!copy_peer.empty() && !send_copy("START")) {
    std::fprintf(stderr, "coord_supplier: %s does not answer\n", copy_peer.c_str());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  auto idle_since = Clock::now();
  int64_t step = 0;
  while (!g_stop) {
    const int wait = static_cast<int>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count()));
    server.Pump(std::min(wait, 100));
    if (Clock::now() < next) continue;
    next += std::chrono::milliseconds(interval_ms);
    if (!copy_peer.empty()) {
      // Three vehicles in copy-data mode: nobody tells this end which exist.
      for (int v = 0; v < 3; ++v) send_copy(tebin::SupplierService::PositionText(v, handler.PositionAt(v, step)));
    } else {
      handler.AdviseStep(&server, step);
      if (server.connection_count() > 0) {
        idle_since = Clock::now();
      } else if (linger_s > 0 && Clock::now() - idle_since > std::chrono::seconds(linger_s)) {
        std::fprintf(stderr, "coord_supplier: nobody linked to %s within %ld s: it ends\n", service.c_str(),
                     linger_s);
        break;
      }
    }
    ++step;
  }
  if (!copy_peer.empty()) send_copy("STOP");
  return 0;
}
