#pragma once
// The station's own connection (tirra::db::Connection) pointed at a test database, and the
// text of the error a call raises: for tests of the data layer.
#include <exception>
#include <functional>
#include <string>

#include "persistence/dataaccess.h"
#include "support/testdb.h"

namespace tirra::test {

// Points c at db on the private test server, as the test's user.
inline void pointAt(tirra::db::Connection& c, const FreshDatabase& db) {
  const auto s = server();
  c.Socket = s.socket;
  c.Username = s.user;
  c.Password = s.password;
  c.Database = db.name();
}

// The text of the exception of kind E that f raises; empty when it raises none. Another
// kind goes on to the test (and fails it).
template <class E = std::exception>
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return {};
}

}  // namespace tirra::test
