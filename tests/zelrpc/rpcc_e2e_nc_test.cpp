// End to end with proxies generated in not-connected mode: every call opens its own connection
// to the service found before and closes it afterwards.
#include "calc_client_nc.h"
#include "calc_service.h"

#include <gtest/gtest.h>

namespace {
namespace rpcc_e2e_nc_test {

namespace {

TEST(RpccEndToEndNotConnected, EveryCallReconnectsAndCloses) {
  CalcServerThread server;
  ASSERT_TRUE(server.ok());
  proxy_SciCalc client;
  // Something listens there; the address is kept for the reconnections of each call.
  ASSERT_EQ(client.probe("127.0.0.1", server.port()), 0);

  EXPECT_EQ(client.add(2, 3), 5);
  EXPECT_EQ(client.fd(), -1);
  EXPECT_EQ(client.total(), 5);
  int high = 0, low = 0;
  client.split(0x00070009, high, low);
  EXPECT_EQ(high, 7);
  EXPECT_EQ(low, 9);
  EXPECT_EQ(client.fd(), -1);
  // The probe's connection, then one per call.
  EXPECT_EQ(server.clientsServed(4), 4);
}

}  // namespace

}  // namespace rpcc_e2e_nc_test
}  // namespace
