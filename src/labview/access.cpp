/*
 * Decides whether a request may be served by looking for the token in the Authorization header,
 * then the query, then the cookie. A wrong value in one place does not refuse the request; the
 * next is still tried. An empty configured token admits everyone.
 */
#include "labview/access.h"

namespace tirra::labview {

namespace {

// Compares without stopping at the first difference, so the time taken tells nothing
// about how much of a guess was right.
bool sameToken(const std::string& given, const std::string& token) {
  // A different length settles the result at once, yet the loop still runs over all of given. The
  // modulo needs a token that is not empty, which decideAccess makes sure of first.
  unsigned char diff = given.size() == token.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i % token.size()]);
  return diff == 0;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The value of the token's cookie in a Cookie header ("a=1; tirra_lab_token=...; b=2").
bool cookieToken(const std::string& header, std::string& value) {
  std::size_t pos = 0;
  const std::string name = kTokenCookie;
  while (pos <= header.size()) {
    const std::size_t end = std::min(header.find(';', pos), header.size());
    const std::string part = trimmed(header.substr(pos, end - pos));
    // The '=' must follow the name directly, so a cookie whose name merely begins with it is
    // passed over.
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=') {
      value = part.substr(name.size() + 1);
      return true;
    }
    // After the last part this exceeds the header's size and ends the loop.
    pos = end + 1;
  }
  return false;
}

}  // namespace

Access decideAccess(const std::string& token, const Credentials& c) {
  if (token.empty()) return Access::Allowed;
  const std::string bearer = "Bearer ";
  if (c.authorization.size() > bearer.size() && c.authorization.compare(0, bearer.size(), bearer) == 0 &&
      sameToken(trimmed(c.authorization.substr(bearer.size())), token))
    return Access::Allowed;
  if (c.hasQueryToken && sameToken(c.queryToken, token)) return Access::AllowedByQuery;
  std::string fromCookie;
  if (cookieToken(c.cookie, fromCookie) && sameToken(fromCookie, token)) return Access::Allowed;
  return Access::Refused;
}

std::string tokenCookie(const std::string& token) {
  return std::string(kTokenCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax";
}

}  // namespace tirra::labview
