// Fuzz target of the cache server's request handlers: a session logged in to an upstream
// stand-in served in-process over a small SQLite base, and each input a run of requests given
// to the session's dispatcher as its client would send them: the first byte the request code
// (every code 0 to 255), the next the number of words, then the words. A session that a request
// ends is logged in again. Built and run by fuzz/run.sh.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cache/qcintkorv.h"
#include "cache/qcmes.h"
#include "cache/qcmessage.h"
#include "cache/qcservices.h"
#include "platform/upstream/upstream.h"

namespace {

constexpr const char* kService = "fuzzup";

struct World {
  std::string dir;
  std::unique_ptr<UpServer> server;
  std::unique_ptr<QCIntKORV> session;
  std::vector<int32_t> buffer = std::vector<int32_t>(16384, 0);

  World() {
    char pattern[] = "/tmp/dispatch_fuzz.XXXXXX";
    dir = mkdtemp(pattern);
    const std::string base = dir + "/base.sqlite";
    {
      UpStore store(base, UpOpen::kCreate);
      store.AddAccount("fuzz");
      store.SetSettingText("base_name", "FUZZ");
      store.AddClassRange(1, 1, 4);
      store.AddObject(0x00100000, UpTypePave, "root");
      store.AddObject(0x00100001, UpTypeClass, "classe-de-la-base-ROUTE");
      store.SetClassNumber(0x00100001, 3);
      store.SetClassSlot(0, 0x00100001);
      store.AddObject(0x00100002, 3, "R1", {1, 2, 3});
      store.AddObject(0x00100003, 3, "R2", {4});
      store.AddRelation(0x00100002, 7, 0x00100003);
      store.AddSon(0x00100002, 0x00100003);
    }
    UpServerHooks hooks;
    hooks.log = [](const std::string&) {};
    hooks.busyMs = 200;
    server = std::make_unique<UpServer>(base, hooks);
    if (server->Start("127.0.0.1", 0) != 0) std::abort();
    const std::string services = dir + "/services";
    std::ofstream(services) << kService << " " << server->Port() << "/tcp 127.0.0.1\n";
    QCServicesSetFile(services);
    setenv("TAVO_ADM", dir.c_str(), 1);
    QCMes::Init("", "QC", nullptr, nullptr);
  }

  QCIntKORV& Session() {
    if (!session) {
      session = std::make_unique<QCIntKORV>();
      std::vector<int32_t> login(60, 0);
      login[1] = 60;
      std::memcpy(reinterpret_cast<char*>(login.data()) + 48, kService, std::strlen(kService));
      std::memcpy(reinterpret_cast<char*>(login.data()) + 176, "fuzz", 4);
      int requested = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      if (session->Login(login, requested, QCListenPoint{}, deadline) != 0) std::abort();
    }
    return *session;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  std::size_t at = 0;
  for (int requests = 0; requests < 8 && at + 2 <= size; ++requests) {
    const int code = data[at];
    const std::size_t words = data[at + 1];
    at += 2;
    std::fill(world.buffer.begin(), world.buffer.end(), 0);
    world.buffer[0] = code;
    // The length word as framing lets it through: within the buffer.
    world.buffer[1] = static_cast<int32_t>(words + 2);
    for (std::size_t i = 0; i < words && at + 4 <= size; ++i, at += 4)
      std::memcpy(&world.buffer[2 + i], data + at, 4);
    const int status = world.Session().Dispatch(code, world.buffer);
    if (status < 0) world.session.reset();
  }
  return 0;
}
