// One HTTP request exactly as written, over a socket of its own to loopback:
// no client library tidies the target or the Host header on its way.
#pragma once

#include <string>

namespace halvenor_test {

struct RawAnswer {
  int status = 0;  // 0: no answer
  std::string body;
  std::string head;  // the status line and headers
};

// `headers` are whole lines, each ending in "\r\n".
RawAnswer SendRaw(int port, const std::string& method, const std::string& target,
                  const std::string& host, const std::string& headers = "");

}  // namespace halvenor_test
