// The daemon program's options, stored settings, the host and port a run settles on, the name
// and address it goes by, and whether it can show a window.
#include "zelrpc/daemon/hub.h"
#include "zelrpc/daemon/hubsettings.h"
#include "tests/platform/fakedisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {
namespace hubsettings_test {

namespace {

HubOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zelhubd");
  return HubParseOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(HubOptions, EachOptionInAnyOrder) {
  HubOptions o = parse({"-port", "9000", "-start", "other", "-host", "alpha", "-master", "-stop"});
  EXPECT_TRUE(o.master);
  EXPECT_TRUE(o.start);
  EXPECT_TRUE(o.stop);
  EXPECT_EQ(o.host, std::string("alpha"));
  EXPECT_EQ(o.port, std::string("9000"));

  HubOptions none = parse({"-Master", "master", "--start", "-hosts", "x"});
  EXPECT_FALSE(none.master || none.start || none.stop);
  EXPECT_FALSE(none.host);
  EXPECT_FALSE(none.port);
}

TEST(HubOptions, HostOrPortLastGivesEmptyText) {
  EXPECT_EQ(parse({"-host"}).host, std::string(""));
  EXPECT_EQ(parse({"-start", "-port"}).port, std::string(""));
}

TEST(HubSettings, HostAndPortChoice) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> storedHost, storedPort;
    const char* host;
    const char* port;
  } cases[] = {
      {{}, {}, {}, "here", "7373"},            // nothing stored: this host, default port
      {{}, "alpha", "9000", "alpha", "9000"},  // stored values
      {{"-host", "beta", "-port", "9100"}, "alpha", "9000", "beta", "9100"},
      {{"-master", "-host", "beta"}, "alpha", {}, "here", "7373"},  // -master wins over every host
      {{"-host"}, "alpha", "9000", "", "9000"},                     // -host last: an empty host
      {{},
       std::string(513, 'h'),
       std::string(33, '1'),
       "here",
       "7373"},  // too long for their fields
      {{}, std::string(512, 'h'), std::string(32, '1'), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    HubMemoryStore store;
    if (c.storedHost) store.values["Host"] = *c.storedHost;
    if (c.storedPort) store.values["Port"] = *c.storedPort;
    HubChoice choice = HubChooseHostPort(parse(c.args), store, "here");
    const std::string host = c.host ? c.host : *c.storedHost;
    const std::string port = c.port ? c.port : *c.storedPort;
    EXPECT_EQ(choice.host, host);
    EXPECT_EQ(choice.port, port);
    // Both are written back at every start.
    EXPECT_EQ(store.values["Host"], host);
    EXPECT_EQ(store.values["Port"], port);
  }
}

TEST(HubSettings, ReadReportsWhatWasFound) {
  HubMemoryStore store;
  std::string host = "keep", port = "keep";
  EXPECT_EQ(readSettings(store, host, port), 0);
  EXPECT_EQ(host, "keep");
  store.values["Port"] = "1";
  EXPECT_EQ(readSettings(store, host, port), 2);
  writeSettings(store, "h", "2");
  EXPECT_EQ(readSettings(store, host, port), 3);
  EXPECT_EQ(host, "h");
  EXPECT_EQ(port, "2");
}

TEST(HubSettings, PortText) {
  const std::pair<const char*, int> cases[] = {
      {"7373", 7373}, {"1", 1},    {"65535", 65535}, {"0", -1},     {"65536", -1},
      {"", -1},       {"73a", -1}, {" 7373", -1},    {"-7373", -1}, {"99999999999", -1},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(HubParsePort(text), port) << '"' << text << '"';
}

TEST(HubSettings, NameAndAddressThisDaemonGoesBy) {
  struct Case {
    std::optional<std::string> name, address;
    int result;
    std::string wantName;
    std::uint32_t wantAddress;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0, "machine", 0},  // the machine's name, every address
      {"", "", 0, "machine", 0},
      {"127.0.0.2", "127.0.0.2", 0, "127.0.0.2", 0x7F000002},
      {"beta", std::nullopt, 0, "beta", 0},
      {std::nullopt, "0.0.0.0", 0, "machine", 0},
      {std::nullopt, "127.0.0.300", -1, "machine", 0},
      {std::nullopt, "beta", -1, "machine", 0},
      {std::string(513, 'n'), std::nullopt, -1, "machine", 0},
  };
  for (const Case& c : cases) {
    HubMemoryStore store;
    if (c.name) store.values["Name"] = *c.name;
    if (c.address) store.values["Address"] = *c.address;
    HubSelf self;
    testing::internal::CaptureStderr();
    EXPECT_EQ(HubReadSelf(store, "machine", self), c.result) << c.address.value_or("-");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.empty(), c.result == 0) << said;
    EXPECT_EQ(self.name, c.wantName);
    EXPECT_EQ(self.address, c.wantAddress);
    EXPECT_EQ(store.values.count("Name") + store.values.count("Address"),
              c.name.has_value() + c.address.has_value());
  }
}

TEST(HubHeadless, WindowOnlyWithADisplayThatAnswersAndDrawingPlatform) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool window;
  };
  const fakedisplay::LiveX x;
  const fakedisplay::LiveX locked("a cookie no authority file holds");
  const std::string gone = fakedisplay::Stale();
  const char* live = x.name().c_str();
  const char* stale = gone.c_str();
  const char* refusing = locked.name().c_str();
  // Outside a Wayland session Qt opens the X display: WAYLAND_DISPLAY alone gives no window.
  // clang-format off
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {live, nullptr, nullptr, true},
      {stale, nullptr, nullptr, false}, {nullptr, "wayland-0", nullptr, false},
      {"", "", nullptr, false},
      {live, nullptr, "offscreen", false}, {live, nullptr, "minimal", false},
      {live, nullptr, "offscreen:fontengine=freetype", false}, {live, nullptr, "xcb", true},
      {stale, nullptr, "xcb", false},
      {refusing, nullptr, nullptr, false}, {refusing, nullptr, "xcb", false},
      {nullptr, nullptr, "xcb", false}, {nullptr, nullptr, "wayland", false},
      {nullptr, nullptr, "linuxfb", true}, {live, nullptr, "minimal;xcb", false},
  };
  // clang-format on
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.display, c.wayland, c.platform};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        setenv(names[i], values[i], 1);
      else
        unsetenv(names[i]);
    }
    EXPECT_EQ(HubWindowPossible(), c.window)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
        << (c.platform ? c.platform : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace hubsettings_test
}  // namespace
