/*
 * Turns a request target into a checked path and a decoded query, picks one cookie out of a Cookie
 * header, and supplies the header fields added to every response and a ready-made 303 response.
 * ParseTarget and CookieValue give nothing, rather than a guess, when input is malformed or
 * ambiguous, so the caller can refuse the request.
 */
#include "server/http_message.h"

namespace kestrune::server {

std::optional<Target> ParseTarget(std::string_view target) {
  if (target.empty() || target[0] != '/') return {};
  size_t question = target.find('?');
  Target parsed;
  // With no '?', find gives npos and substr takes the whole target as the path.
  parsed.path = std::string(target.substr(0, question));
  for (char c : parsed.path) {
    unsigned char u = static_cast<unsigned char>(c);
    // Any space or control byte, DEL, '%' or '#' rejects the whole target, so the path never needs
    // decoding: "/a%2Fb" and "/a b" both fail.
    if (u <= 0x20 || u == 0x7F || c == '%' || c == '#') return {};
  }
  if (question != std::string_view::npos) {
    // The query is everything after the first '?', so "/?" hands DecodeForm an empty string.
    std::optional<FormFields> query = DecodeForm(target.substr(question + 1));
    if (!query) return {};
    parsed.query = std::move(*query);
  }
  return parsed;
}

std::optional<std::string> CookieValue(std::string_view header,
                                       std::string_view name) {
  std::optional<std::string> found;
  while (!header.empty()) {
    size_t semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    // After the last pair, header becomes empty and the loop ends.
    header = semicolon == std::string_view::npos ? std::string_view()
                                                 : header.substr(semicolon + 1);
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) {
      pair.remove_prefix(1);
    }
    while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) {
      pair.remove_suffix(1);
    }
    size_t equals = pair.find('=');
    // Names must match exactly, so "kestrune-808" and "kestrune-80800" both miss "kestrune-8080";
    // a pair without '=' is skipped.
    if (equals == std::string_view::npos || pair.substr(0, equals) != name) {
      continue;
    }
    std::string_view value = pair.substr(equals + 1);
    // One pair of surrounding quotes is stripped, so "\"abc\"" yields abc.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // A second match voids the first, so "a=1; a=2" gives nothing rather than either value.
    if (found) return {};
    found = std::string(value);
  }
  return found;
}

const std::vector<std::pair<std::string, std::string>>& SecurityHeaders() {
  // A function-local static, built on the first call and shared by every later one.
  static const std::vector<std::pair<std::string, std::string>> kHeaders = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; "
       "img-src 'self'; form-action 'self'; frame-ancestors 'none'; "
       "base-uri 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  };
  return kHeaders;
}

HttpResponse SeeOther(std::string location) {
  HttpResponse response;
  response.status = 303;
  response.content_type = "text/plain; charset=utf-8";
  response.body = "See " + location + "\n";
  // The location goes both into the plain-text body and into the Location field.
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

}  // namespace kestrune::server
