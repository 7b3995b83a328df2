#include "support/loopback_server.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <random>
#include <sstream>

#include "foundation/guarded.h"
#include "platform/percent_encoding.h"

using namespace std::chrono_literals;

namespace {

// A connection that is kept alive holds its thread, so a pool of fixed size would starve the last client.
class ThreadPerConnection final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> serve) override {
        std::erase_if(connections_,
                      [](const auto& served) { return served.wait_for(0s) == std::future_status::ready; });
        connections_.push_back(std::async(std::launch::async, std::move(serve)));
    }
    void shutdown() override { connections_.clear(); }

private:
    std::vector<std::future<void>> connections_;
};

std::unique_ptr<httplib::Server> makeSelfSignedServer() {
    constexpr long kValidSeconds = 3600;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kValidSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    return std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
}

HttpRequest describe(const httplib::Request& received, std::string body) {
    const std::size_t queryStart = received.target.find('?');
    HttpRequest request{.method = received.method,
                        .target = received.target,
                        .path = lwPercentDecode(received.target.substr(0, queryStart)),
                        .body = std::move(body),
                        .clientPort = received.remote_port};
    if (queryStart != std::string::npos)
        request.query = parseFormFields(received.target.substr(queryStart + 1));
    for (const auto& [name, value] : received.headers) {
        std::string lowerName = name;
        std::ranges::transform(name, lowerName.begin(), [](unsigned char letter) { return std::tolower(letter); });
        request.headers[lowerName] = value;
    }
    return request;
}

void send(const HttpReply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_content(reply.body, reply.contentType);
}

// Promises a longer body than it sends.
void sendPart(const std::string& part, httplib::Response& response, const std::function<bool()>& keepWaiting) {
    response.set_content_provider(part.size() + 1, "text/plain",
                                  [=](std::size_t, std::size_t, httplib::DataSink& sink) {
                                      sink.write(part.data(), part.size());
                                      while (keepWaiting() && sink.is_writable())
                                          std::this_thread::sleep_for(10ms);
                                      return false;
                                  });
}

}  // namespace

class LoopbackServer::Implementation {
public:
    Implementation(Handler handler, Security security)
        : scheme(security == Security::Plain ? "http://" : "https://"),
          handler_(std::move(handler)),
          server_(security == Security::Plain ? std::make_unique<httplib::Server>() : makeSelfSignedServer()) {
        configure();
        port = server_->bind_to_any_port("127.0.0.1");
        if (port < 0)
            throw std::runtime_error("no free loopback port");
        listener_ = std::thread([this] { server_->listen_after_bind(); });
        while (! server_->is_running())
            std::this_thread::yield();
    }

    ~Implementation() {
        stopping_ = true;
        server_->stop();
        listener_.join();
    }

    std::string scheme;
    int port = 0;
    LwGuarded<FaultPlan> faultPlan;

private:
    void configure() {
        server_->new_task_queue = [] { return new ThreadPerConnection; };
        server_->set_tcp_nodelay(true);
        server_->set_keep_alive_max_count(SIZE_MAX);
        server_->set_keep_alive_timeout(1);  // stopping waits this long for an idle client
        server_->set_read_timeout(60s);
        // With the library's own options, two test processes could be given one port.
        server_->set_socket_options([](socket_t) {});

        // Read here, because the library refuses a long form body.
        const auto serveWithBody = [this](const auto& request, auto& response, const httplib::ContentReader& read) {
            std::string body;
            if (read([&](const char* data, std::size_t size) { return body.append(data, size), true; }))
                serve(describe(request, std::move(body)), response);
        };
        server_->Get(".*", [this](const auto& request, auto& response) { serve(describe(request, {}), response); });
        server_->Post(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
        server_->Put(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
    }

    void serve(const HttpRequest& request, httplib::Response& response) {
        const FaultPlan plan = faultPlan.get();
        const auto never = [] { return false; };
        switch (plan ? plan(request) : Fault::None) {
            case Fault::None: return send(handler_(request), response);
            case Fault::Refuse: return send({.status = 503}, response);
            case Fault::Html:
                return send({502, "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>"}, response);
            case Fault::Stall: return sendPart({}, response, [this] { return ! stopping_; });
            case Fault::Drop: return sendPart({}, response, never);
            case Fault::DropReply: {
                const std::string body = handler_(request).body;
                return sendPart(body.substr(0, body.size() / 2), response, never);
            }
        }
    }

    Handler handler_;
    std::atomic<bool> stopping_ = false;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
};

LoopbackServer::LoopbackServer(Handler handler, Security security)
    : implementation_(std::make_unique<Implementation>(std::move(handler), security)) {}

LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::port() const {
    return implementation_->port;
}

std::string LoopbackServer::host() const {
    return "localhost:" + std::to_string(port());
}

std::string LoopbackServer::url() const {
    return implementation_->scheme + host();
}

void LoopbackServer::setFaultPlan(FaultPlan plan) {
    implementation_->faultPlan.set(std::move(plan));
}

FaultPlan failNext(int count, Fault fault) {
    return [left = std::make_shared<std::atomic<int>>(count), fault](const HttpRequest&) {
        return --*left >= 0 ? fault : Fault::None;
    };
}

FaultPlan failAtRandom(double share, unsigned seed) {
    static constexpr Fault kFaults[] = {Fault::Refuse, Fault::Html, Fault::Stall, Fault::Drop, Fault::DropReply};
    return [dice = std::make_shared<LwGuarded<std::mt19937>>(std::mt19937(seed)), share](const HttpRequest&) {
        return dice->with([&](std::mt19937& random) {
            return std::bernoulli_distribution(share)(random) ? kFaults[random() % std::size(kFaults)] : Fault::None;
        });
    };
}

std::map<std::string, std::string> parseFormFields(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::istringstream pairs(text);
    for (std::string pair; std::getline(pairs, pair, '&');) {
        std::ranges::replace(pair, '+', ' ');
        const std::size_t equals = pair.find('=');
        fields[lwPercentDecode(pair.substr(0, equals))] =
            equals == std::string::npos ? "" : lwPercentDecode(pair.substr(equals + 1));
    }
    return fields;
}

std::string deadHost() {
    // Below the range that the system hands out, and served by nothing for decades.
    return "localhost:1";
}
