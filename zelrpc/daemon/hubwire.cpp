#include "zelrpc/daemon/hubwire.h"

#include <memory>

void HubBoundWait(SvcSocket& socket) { socket.setDeadline(10000); }

bool HubReadInt(SvcSocket& socket, int& value) {
  if (socket.fd() < 0) return false;
  socket >> value;
  return socket.fd() >= 0;
}

bool HubReadText(SvcSocket& socket, HubText& text) {
  text.reset();
  if (socket.fd() < 0) return false;
  char* raw = nullptr;
  socket >> raw;
  std::unique_ptr<char[]> owned(raw);
  if (socket.fd() < 0) return false;
  if (owned) text = std::string(owned.get());
  return true;
}

void HubWriteText(SvcSocket& socket, const HubText& text) {
  socket << (text ? text->c_str() : static_cast<const char*>(nullptr));
}

void HubWriteAnswer(SvcSocket& socket, const HubAnswer& answer) {
  socket << answer.found;
  HubWriteText(socket, answer.host);
  socket << answer.port;
}

bool HubReadAnswer(SvcSocket& socket, HubAnswer& answer) {
  answer = HubAnswer{};
  HubAnswer read;
  if (!HubReadInt(socket, read.found) || !HubReadText(socket, read.host) ||
      !HubReadInt(socket, read.port))
    return false;
  answer = std::move(read);
  return true;
}

void HubWriteHost(SvcSocket& socket, const HostEntry& host) {
  socket << static_cast<int>(host.services.size());
  for (const ServiceEntry& entry : host.services) {
    socket << entry.name.c_str();
    HubWriteText(socket, entry.filter);
    socket << entry.port << entry.inUse;
  }
  socket << host.host.c_str();
}

bool HubReadHost(SvcSocket& socket, HostEntry& host) {
  host = HostEntry{};
  int count = 0;
  if (!HubReadInt(socket, count) || count < 0) return false;
  for (int i = 0; i < count; ++i) {
    ServiceEntry entry;
    HubText name;
    if (!HubReadText(socket, name) || !HubReadText(socket, entry.filter) ||
        !HubReadInt(socket, entry.port) || !HubReadInt(socket, entry.inUse))
      return false;
    entry.name = name.value_or(std::string());
    host.services.push_back(std::move(entry));
  }
  HubText name;
  if (!HubReadText(socket, name)) return false;
  host.host = name.value_or(std::string());
  return true;
}

void HubWriteHostList(SvcSocket& socket, const std::vector<HostEntry>& hosts) {
  socket << static_cast<int>(hosts.size());
  for (const HostEntry& host : hosts) HubWriteHost(socket, host);
}

bool readHostList(SvcSocket& socket, std::vector<HostEntry>& hosts) {
  hosts.clear();
  int count = 0;
  if (!HubReadInt(socket, count) || count < 0) return false;
  for (int i = 0; i < count; ++i) {
    HostEntry host;
    if (!HubReadHost(socket, host)) return false;
    hosts.push_back(std::move(host));
  }
  return true;
}
