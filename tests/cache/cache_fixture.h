// A session cache logged in to our SQLite stand-in upstream, started in-process on a free port
// of 127.0.0.1 and named by a services file of the test's own. The base holds a small directory
// (three class ranges, 21 class slots whose ids are paves), two classes with members, two marks
// and a schema; tests add what they need before Start().
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cache/qccache.h"
#include "cache/qcclientkorv.h"
#include "cache/qcmes.h"
#include "cache/qcservices.h"
#include "log_capture.h"
#include "platform/upstream/upstream.h"
#include "../platform/up_recording.h"

namespace cachebase {

namespace fs = std::filesystem;
using Words = std::vector<int32_t>;

constexpr UpId kClassRoute = 0x00300001u, kClassBati = 0x00300002u;
constexpr UpId kMarq1 = 0x00400001u, kMarq2 = 0x00400002u;
constexpr UpId kRoad = 0x00010001u, kLane = 0x00010002u, kHouse = 0x00010003u, kShed = 0x00010004u;
constexpr UpId kSchema = 0x00500001u;
constexpr int kSlots = 21;
constexpr UpId SlotId(int slot) { return 0x00200000u + static_cast<UpId>(slot); }

inline std::string ClassName(const std::string& shortName) {
  return std::string(17, '_') + shortName;
}

class CacheSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qcobj_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    base_ = (dir_ / "base.sqlite").string();
    store_ = std::make_unique<UpStore>(base_, UpOpen::kCreate);
    UpStore& s = *store_;
    s.Begin();
    s.AddAccount("alice");
    s.SetSettingText("base_name", "CADASTRE");
    s.SetSetting("scale100", 2599);
    s.SetSetting("window_x0", 100);
    s.SetSetting("window_y0", 200);
    s.SetSetting("window_x1", 999);
    s.SetSetting("window_y1", 1999);
    s.AddClassRange(1, 1, 1);
    s.AddClassRange(2, 2, 4);
    s.AddClassRange(3, 6, 16);
    for (int slot = 0; slot < kSlots; ++slot) {
      s.SetClassSlot(slot, SlotId(slot));
      s.AddObject(SlotId(slot), UpTypePave);
    }
    s.AddObject(kClassRoute, UpTypeClass, ClassName("ROUTE"));
    s.SetClassNumber(kClassRoute, 2);
    s.AddObject(kClassBati, UpTypeClass, ClassName("BATI"));
    s.SetClassNumber(kClassBati, 1);
    s.AddObject(kMarq1, UpTypeMark);
    s.AddObject(kMarq2, UpTypeMark);
    s.AddObject(kRoad, 2, "R1", {2, 4, 0x10000000, 4, 7, 8, -1});
    s.AddObject(kLane, 2, "R2", {2, 4, 0x10000000, 4, 1, 1, -1});
    s.AddObject(kHouse, 1, "B1", {1, 2});
    s.AddObject(kShed, 1, "");
    s.AddObject(kSchema, UpTypeSchema, "SCH");
    s.AddSon(kRoad, kLane);
    s.AddSon(kRoad, kHouse);
    s.AddRelation(kRoad, 0x40000005, kHouse);
    s.AddRelation(kRoad, 0x40000006, kLane);
    s.AddRelation(kSchema, 0x40200000, kRoad);
    s.AddRelation(kSchema, 0x40100000, kHouse);
    s.SetData(kRoad, {11, 12, 13});
  }

  // Commits the base, starts the server and logs a cache in.
  void Start() {
    store_->Commit();
    store_.reset();
    server_ = std::make_unique<RecordingUpServer>(base_);
    ASSERT_EQ(server_->Start("127.0.0.1", 0), 0) << server_->Error();
    const fs::path services = dir_ / "services";
    std::ofstream(services) << "qcobjtest " << server_->Port() << "/tcp 127.0.0.1\n";
    QCServicesSetFile(services.string());
    QCMes::Init((std::string(NORVA_SOURCE_DIR) + "/adm/TavoCache.mes").c_str(), "QC", &window_,
                &file_);

    auto up = std::make_unique<QCClientKorv>("qcobjtest");
    ASSERT_EQ(up->LastError(), 0);
    Words login(60, 0);
    login[1] = 60;
    std::memcpy(reinterpret_cast<char*>(login.data()) + 48, "qcobjtest", 9);
    std::memcpy(reinterpret_cast<char*>(login.data()) + 176, "alice", 5);
    ASSERT_EQ(up->Login(login), 0);
    ASSERT_NE(login[4], 0);
    const int32_t sid = up->Request82();
    cache_ = MakeCache();
    cache_->SetUpstream(std::move(up));
    cache_->SetSessionNumber(sid);
    cache_->SetBaseName("CADASTRE");
    server_->ClearRequests();
    cache_->StartCache();
  }

  void TearDown() override {
    cache_.reset();
    QCMes::Term();
    if (server_) server_->Stop();
    fs::remove_all(dir_);
  }

  virtual std::unique_ptr<QCCache> MakeCache() { return std::make_unique<QCCache>(); }

  // Another session of the same base: logged in, its session number in sid.
  std::unique_ptr<QCClientKorv> OtherSession(int32_t& sid) {
    auto other = std::make_unique<QCClientKorv>("qcobjtest");
    Words login(60, 0);
    login[1] = 60;
    std::memcpy(reinterpret_cast<char*>(login.data()) + 176, "alice", 5);
    EXPECT_EQ(other->Login(login), 0);
    sid = other->Request82();
    return other;
  }

  std::vector<int> Requests() { return server_->Requests(); }
  UpStore Stored() { return UpStore(base_, UpOpen::kExisting); }

  fs::path dir_;
  std::string base_;
  std::unique_ptr<UpStore> store_;
  std::unique_ptr<RecordingUpServer> server_;
  std::unique_ptr<QCCache> cache_;
  LineCapture windowLines_;
  std::ostream window_{&windowLines_};
  std::ostringstream file_;
};

}  // namespace cachebase
