#pragma once
// Who may read the lab's page: on loopback anybody on this machine; beyond it only a
// request that carries the token, as "Authorization: Bearer TOKEN", as ?token=TOKEN
// (which also leaves a cookie, so that a browser given the link once goes on without it),
// or as that cookie.
#include <string>

namespace tirra::labview {

inline constexpr const char* kTokenCookie = "tirra_lab_token";

enum class Access {
  Allowed,
  AllowedByQuery,  // the token came in the address: the answer sets the cookie
  Refused,
};

struct Credentials {
  std::string authorization;  // the Authorization header, if any
  std::string queryToken;     // ?token=, if any
  bool hasQueryToken = false;
  std::string cookie;  // the Cookie header, if any
};

// token: the one configured; empty means none is needed (listening on loopback).
Access decideAccess(const std::string& token, const Credentials& c);

// The Set-Cookie value that carries the token for the browser.
std::string tokenCookie(const std::string& token);

}  // namespace tirra::labview
