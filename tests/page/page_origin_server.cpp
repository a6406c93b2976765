// Serves the program's local origin over HTTP/1.1 on 127.0.0.1 for the start page's browser
// tests: every request is answered by the same answer function and asset table as in the
// program, with the request target taken as a path on the local origin.
//
// Usage: page_origin_server <port> (0 picks a free port). Prints the port on the first line of
// standard output, then serves until its standard input reaches its end.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "context/asset_record.h"
#include "platform/local_origin/answer.h"
#include "platform/local_origin/asset_table.h"

namespace {

constexpr std::string_view kOrigin = "http://lumeta.localhost";
constexpr std::size_t kMaxHead = 64 * 1024;

// The request target of a request head ("GET /path HTTP/1.1"), or empty when it has none.
std::string_view request_target(std::string_view head) {
  const auto line = head.substr(0, head.find("\r\n"));
  const auto first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const auto last = line.find(' ', first + 1);
  if (last == std::string_view::npos) return {};
  return line.substr(first + 1, last - first - 1);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void serve_connection(const platform::Assets& assets, int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      close(fd);
      return;
    }
    head.append(buffer, static_cast<std::size_t>(got));
  }
  const auto target = request_target(head);
  const auto answer = target.starts_with('/')
                          ? platform::answer_local_request(
                                assets, std::string(kOrigin) + std::string(target), kOrigin)
                          : platform::bad_request_answer();
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out.append(answer.body.begin(), answer.body.end());
  send_all(fd, out);
  close(fd);
}

int listen_on(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int bound_port(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_origin_server <port>\n");
    return 2;
  }
  const int listener = listen_on(std::atoi(argv[1]));
  if (listener < 0) {
    std::perror("page_origin_server: listen");
    return 1;
  }
  const auto assets = platform::make_embedded_assets(lumeta::asset_record());
  std::printf("%d\n", bound_port(listener));
  std::fflush(stdout);

  pollfd watched[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) {
      char byte;
      // Ends at once: connection threads may still be using the assets.
      if (read(STDIN_FILENO, &byte, 1) <= 0) _exit(0);
    }
    if (watched[0].revents & POLLIN) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // One thread per connection: an idle connection that the browser opened ahead of time
      // must not hold up the others.
      if (fd >= 0) std::thread(serve_connection, std::cref(*assets), fd).detach();
    }
  }
}
