#include "certificate_pins.h"

#include <gtest/gtest.h>

#include <string>

#include "error.h"

namespace {

std::string pin_of(char digit) {
  std::string text;
  for (int i = 0; i < 32; ++i) text += std::string(i ? ":" : "") + digit + digit;
  return text;
}

TEST(CertificatePins, OriginsAreSchemeHostAndPortWithTheSchemesDefault) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://GPU.example.com/user/alice/api/status", "https://gpu.example.com:443"},
      {"wss://gpu.example.com:8443/terminals/websocket/1", "https://gpu.example.com:8443"},
      {"ws://10.0.0.5:8888/x", "http://10.0.0.5:8888"},
      {"http://[::1]:8888/", "http://[::1]:8888"},
      {"ftp://gpu.example.com/", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(shell::origin_of(url), origin) << url;
}

TEST(CertificatePins, APinAppliesToEveryAddressOfItsOriginOnly) {
  shell::CertificatePins pins;
  pins.replace({{"https://gpu.example.com:8443", pin_of('A')}});
  EXPECT_EQ(pins.pin_for("https://gpu.example.com:8443/user/x/api/contents"), pin_of('A'));
  EXPECT_EQ(pins.pin_for("wss://gpu.example.com:8443/terminals/websocket/1"), pin_of('A'));
  EXPECT_EQ(pins.pin_for("https://gpu.example.com/"), std::nullopt);
  EXPECT_EQ(pins.pin_for("http://gpu.example.com:8443/"), std::nullopt);
  EXPECT_EQ(pins.pin_for("https://other.example.com:8443/"), std::nullopt);
}

TEST(CertificatePins, ATableWithAnyBadEntryIsRefusedWhole) {
  shell::CertificatePins pins;
  pins.replace({{"https://gpu.example.com:443", pin_of('B')}});
  const nlohmann::json bad[] = {
      {{"https://gpu.example.com", pin_of('C')}},           // not in origin form
      {{"https://gpu.example.com:443/path", pin_of('C')}},  // a path
      {{"https://gpu.example.com:443", "sha256//abc"}},     // not a fingerprint
      {{"https://gpu.example.com:443", pin_of('c')}},       // lower case
      {{"https://gpu.example.com:443", 7}},
      nlohmann::json::array(),
  };
  for (const auto& table : bad) {
    EXPECT_THROW(pins.replace(table), shell::HostError) << table.dump();
    EXPECT_EQ(pins.pin_for("https://gpu.example.com/"), pin_of('B')) << table.dump();
  }
}

TEST(CertificatePins, FingerprintsAreTheSha256OfTheBytesInUpperCasePairs) {
  const unsigned char abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(shell::fingerprint_text(abc, sizeof abc),
            "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:61:"
            "F2:00:15:AD");
}

}  // namespace
