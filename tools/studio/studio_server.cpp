#include "tools/studio/studio_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "tools/commands.h"
#include "tools/studio/studio_gate.h"
#include "tools/studio/studio_routes.h"

namespace tools {

namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

constexpr const char *kLoopback = "127.0.0.1";
// A request's whole header and body, from its first byte (a new
// connection's: from its opening).
constexpr std::chrono::seconds kRequestDeadline{5};
// A kept-alive connection waiting for its next request.
constexpr std::chrono::seconds kKeepAlive{5};
// An answer written out (the model of a large scene is large).
constexpr std::chrono::seconds kWriteDeadline{60};
constexpr size_t kMostHeader = 16 * 1024;
// How long a stopping server waits for the answers under way.
constexpr std::chrono::seconds kDrain{2};
// Threads for the answers that wait: the page's actions and long polls.
constexpr size_t kWorkers = 32;

// Connections the system lets this process hold, less what the rest of it needs.
size_t connectionRoom() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 768;
  size_t room = files.rlim_cur > 192 ? static_cast<size_t>(files.rlim_cur) - 128 : 64;
  return std::min<size_t>(room, 768);
}

// An answer's body in shared pieces, written one after another without a
// copy: the model's parts as the board holds them.
struct PiecesBody {
  using value_type = std::vector<std::shared_ptr<const std::string>>;

  static std::uint64_t size(const value_type &pieces) {
    std::uint64_t bytes = 0;
    for (const auto &piece : pieces) bytes += piece->size();
    return bytes;
  }

  // Hands the pieces out in batches of about a megabyte, so that small ones
  // (one item's motion) go out a batch to a write.
  class writer {
   public:
    using const_buffers_type = std::vector<net::const_buffer>;

    template <bool isRequest, class Fields>
    writer(const http::header<isRequest, Fields> &, const value_type &pieces) : pieces_(pieces) {}

    void init(error_code &ec) { ec = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(error_code &ec) {
      constexpr size_t kBatch = 1 << 20;
      ec = {};
      const_buffers_type batch;
      size_t bytes = 0;
      for (; next_ < pieces_.size() && bytes < kBatch && batch.size() < 64; ++next_) {
        const std::string &piece = *pieces_[next_];
        if (piece.empty()) continue;
        batch.emplace_back(piece.data(), piece.size());
        bytes += piece.size();
      }
      if (batch.empty()) return boost::none;
      return {{std::move(batch), next_ < pieces_.size()}};
    }

   private:
    const value_type &pieces_;
    size_t next_ = 0;
  };
};

ConnectionGate::Limits gateLimits() {
  ConnectionGate::Limits limits;
  limits.total = connectionRoom();
  limits.perPeer = std::min(limits.perPeer, limits.total);
  return limits;
}

std::string lowerCase(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

class Connection;

class StudioServer::Impl {
 public:
  Impl(HostQueue &queue, StudioBoard &board, std::string page, std::string token)
      : workers_(kWorkers),
        acceptor_(io_),
        retry_(io_),
        queue_(queue),
        routes_(queue, board, std::move(page), std::move(token)),
        gate_(gateLimits()) {}
  ~Impl() { stop(); }

  int bind(int port);
  void start() {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  void stop();
  std::string address() const;

  net::io_context io_{1};
  // The network thread runs until stop() says, even with nothing to do while
  // every connection's answer is being worked out on a worker.
  net::executor_work_guard<net::io_context::executor_type> busy_ = net::make_work_guard(io_);
  net::thread_pool workers_;
  tcp::acceptor acceptor_;
  net::steady_timer retry_;
  HostQueue &queue_;
  StudioRoutes routes_;
  ConnectionGate gate_;
  std::map<ConnectionGate::Id, std::weak_ptr<Connection>> connections_;
  std::thread thread_;
  int port_ = 0;
  std::string token_;
  bool stopped_ = false;

 private:
  void accept();
  void admit(tcp::socket socket);
  // Closes the open connections; those being answered too when `answering`.
  void closeAll(bool answering);
  // Waits for the answers under way until `until`, then ends the network thread.
  void drain(std::chrono::steady_clock::time_point until);
};

// One connection: requests read one after another, each answered before the
// next is read.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(StudioServer::Impl &server, tcp::socket socket, ConnectionGate::Id id)
      : server_(server), socket_(std::move(socket)), deadline_(server.io_), id_(id) {}

  void start() {
    arm(kRequestDeadline);
    awaitRequest(true);
  }
  bool answering() const { return answering_; }
  // Closes it now: pending reads and writes end with an error.
  void close() {
    error_code ignored;
    socket_.close(ignored);
    deadline_.cancel();
  }

 private:
  using Parser = http::request_parser<http::string_body>;

  // A new connection's deadline runs from its opening; a kept-alive one's
  // from the end of its last answer, and again from its next request's first byte.
  void awaitRequest(bool fresh) {
    answering_ = false;
    if (server_.stopped_) return finish();
    server_.gate_.enter(id_,
                        fresh ? ConnectionGate::Phase::Fresh : ConnectionGate::Phase::KeptAlive);
    if (!fresh) arm(kKeepAlive);
    if (buffer_.size() > 0) return readHeader(fresh);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this(), fresh](error_code ec) {
      if (ec) return self->finish();
      self->readHeader(fresh);
    });
  }

  void readHeader(bool fresh) {
    server_.gate_.enter(id_, ConnectionGate::Phase::Reading);
    if (!fresh) arm(kRequestDeadline);
    parser_.emplace();
    parser_->header_limit(kMostHeader);
    parser_->body_limit(StudioServer::kMostRead);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, size_t) {
                              if (ec) return self->failed(ec);
                              self->continueBody();
                            });
  }

  void continueBody() {
    auto readBody = [self = shared_from_this()](error_code ec, size_t) {
      if (ec) return self->failed(ec);
      http::async_read(self->socket_, self->buffer_, *self->parser_, [self](error_code ec, size_t) {
        if (ec) return self->failed(ec);
        self->answer();
      });
    };
    if (lowerCase(std::string(parser_->get()[http::field::expect])) == "100-continue") {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      net::async_write(socket_, net::buffer(kContinue), readBody);
    } else {
      readBody({}, 0);
    }
  }

  // A request that could not be read: a malformed or oversized one is told
  // so, a dropped or timed-out one just closed.
  void failed(error_code ec) {
    if (ec == http::error::body_limit) return refuse(413, "the request is too large");
    if (ec == http::error::header_limit) return refuse(431, "the request's header is too large");
    if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      return refuse(400, "that is not an HTTP request");
    }
    finish();
  }

  void refuse(int status, const std::string &why) {
    answering_ = true;
    server_.gate_.enter(id_, ConnectionGate::Phase::Answering);
    send(StudioHttpAnswer::refusal(status, why), false);
  }

  void answer() {
    answering_ = true;
    server_.gate_.enter(id_, ConnectionGate::Phase::Answering);
    disarm();
    http::request<http::string_body> message = parser_->release();
    StudioHttpRequest request;
    request.method = std::string(message.method_string());
    request.setTarget(std::string(message.target()));
    for (const auto &field : message) {
      request.headers.emplace(lowerCase(std::string(field.name_string())),
                              std::string(field.value()));
    }
    request.body = std::move(message.body());
    bool keepAlive = message.keep_alive();
    if (!StudioRoutes::waits(request)) return send(answerOf(request), keepAlive);
    net::post(server_.workers_, [self = shared_from_this(), request = std::move(request),
                                 keepAlive]() mutable {
      StudioHttpAnswer answer = self->answerOf(request);
      net::post(self->server_.io_, [self, answer = std::move(answer), keepAlive]() mutable {
        self->send(std::move(answer), keepAlive);
      });
    });
  }

  StudioHttpAnswer answerOf(const StudioHttpRequest &request) {
    try {
      return server_.routes_.answer(request);
    } catch (const std::exception &) {
      return StudioHttpAnswer::refusal(500, "the request failed");
    }
  }

  void send(StudioHttpAnswer answer, bool keepAlive) {
    response_ = {};
    response_.version(11);
    response_.result(static_cast<unsigned>(answer.status));
    response_.set(http::field::content_type, answer.contentType);
    response_.set(http::field::cache_control, "no-store");
    response_.set("X-Content-Type-Options", "nosniff");
    response_.set("Referrer-Policy", "no-referrer");
    for (const auto &[name, value] : answer.headers) response_.set(name, value);
    if (answer.pieces.empty() && answer.body) answer.pieces.push_back(std::move(answer.body));
    response_.body() = std::move(answer.pieces);
    response_.keep_alive(keepAlive && !server_.stopped_);
    response_.prepare_payload();
    arm(kWriteDeadline);
    http::async_write(socket_, response_, [self = shared_from_this()](error_code ec, size_t) {
      if (ec || !self->response_.keep_alive()) {
        error_code ignored;
        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
        return self->finish();
      }
      self->response_.body().clear();
      self->awaitRequest(false);
    });
  }

  // The present phase's deadline; past it the connection is closed.
  void arm(std::chrono::seconds limit) {
    unsigned phase = ++phase_;
    deadline_.expires_after(limit);
    deadline_.async_wait([self = shared_from_this(), phase](error_code ec) {
      if (!ec && phase == self->phase_) self->close();
    });
  }
  void disarm() {
    ++phase_;
    deadline_.cancel();
  }

  void finish() {
    if (finished_) return;
    finished_ = true;
    close();
    server_.gate_.leave(id_);
    server_.connections_.erase(id_);
  }

  StudioServer::Impl &server_;
  tcp::socket socket_;
  net::steady_timer deadline_;
  ConnectionGate::Id id_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  http::response<PiecesBody> response_;
  unsigned phase_ = 0;
  bool answering_ = false;
  bool finished_ = false;
};

int StudioServer::Impl::bind(int port) {
  error_code ec;
  tcp::endpoint at(net::ip::make_address(kLoopback), static_cast<unsigned short>(port));
  acceptor_.open(at.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(at, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    if (port == 0) throw CommandError("cannot listen on 127.0.0.1 on any port");
    throw CommandError("cannot listen on 127.0.0.1:" + std::to_string(port) +
                       " (is it in use? --port 0 lets the system choose)");
  }
  port_ = acceptor_.local_endpoint().port();
  routes_.setPort(port_);
  return port_;
}

void StudioServer::Impl::accept() {
  acceptor_.async_accept(io_, [this](error_code ec, tcp::socket socket) {
    if (!acceptor_.is_open()) return;
    if (ec) {
      // Out of files, or the like: the next connection is taken a moment later.
      retry_.expires_after(std::chrono::milliseconds(50));
      retry_.async_wait([this](error_code) { accept(); });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

void StudioServer::Impl::admit(tcp::socket socket) {
  error_code ec;
  tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return;
  ConnectionGate::Arrival arrival = gate_.arrive(peer.address().to_string());
  for (ConnectionGate::Id id : arrival.close) {
    auto found = connections_.find(id);
    if (found == connections_.end()) continue;
    if (auto connection = found->second.lock()) connection->close();
    connections_.erase(found);
  }
  if (!arrival.admitted) return;  // the socket closes as it goes
  socket.set_option(tcp::no_delay(true), ec);
  auto connection = std::make_shared<Connection>(*this, std::move(socket), arrival.id);
  connections_[arrival.id] = connection;
  connection->start();
}

void StudioServer::Impl::stop() {
  if (!thread_.joinable()) return;
  // No new connections; those waiting for a request go at once.
  net::post(io_, [this] {
    stopped_ = true;
    error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    closeAll(false);
  });
  // Answers still being worked out end with the host queue and the board,
  // and are sent (the quit's own among them) before the last connections go.
  queue_.close();
  workers_.join();
  net::post(io_, [this] { drain(std::chrono::steady_clock::now() + kDrain); });
  thread_.join();
}

void StudioServer::Impl::closeAll(bool answering) {
  std::vector<std::shared_ptr<Connection>> open;
  for (auto &[id, weak] : connections_) {
    if (auto connection = weak.lock()) open.push_back(connection);
  }
  for (const auto &connection : open) {
    if (answering || !connection->answering()) connection->close();
  }
}

void StudioServer::Impl::drain(std::chrono::steady_clock::time_point until) {
  closeAll(false);
  if (connections_.empty() || std::chrono::steady_clock::now() >= until) {
    closeAll(true);
    io_.stop();
    return;
  }
  retry_.expires_after(std::chrono::milliseconds(10));
  retry_.async_wait([this, until](error_code) { drain(until); });
}

std::string StudioServer::Impl::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

StudioServer::StudioServer(HostQueue &queue, StudioBoard &board, std::string page,
                           std::string token)
    : impl_(std::make_unique<Impl>(queue, board, std::move(page), token)) {
  impl_->token_ = std::move(token);
}

StudioServer::~StudioServer() = default;

int StudioServer::bind(int port) {
  return impl_->bind(port);
}

void StudioServer::start() {
  impl_->start();
}

void StudioServer::stop() {
  impl_->stop();
}

std::string StudioServer::address() const {
  return impl_->address();
}

}  // namespace tools
