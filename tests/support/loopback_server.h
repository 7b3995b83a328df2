// An HTTP server on a free loopback port, which can be told to fail as real servers and networks do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // decoded
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // by lower-case name
    std::string body;
    int clientPort = 0;  // the same for requests over one connection
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::string body;
    std::map<std::string, std::string> headers;
};

enum class Fault {
    None,
    Refuse,     // 503 without a body
    Html,       // a gateway's error page
    Stall,      // no body until the client gives up
    Drop,       // the connection breaks; the request is not carried out
    DropReply,  // the request is carried out, and the connection breaks in the middle of the reply
};

// Called for each request, on the server's threads. It may take its time, to imitate a slow route.
using FaultPlan = std::function<Fault(const HttpRequest&)>;

// Fails the next so many requests.
FaultPlan failNext(int count, Fault fault);

// Fails that share of the requests, each in one of the ways.
FaultPlan failAtRandom(double share, unsigned seed);

// Splits and decodes "a=1&b=2", a query or a form body.
std::map<std::string, std::string> parseFormFields(const std::string& text);

// Declare it after the state that its handler uses, so that it stops first.
class LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    enum class Security { Plain, SelfSignedTls };

    // The handler runs on several threads at once.
    explicit LoopbackServer(Handler handler, Security security = Security::Plain);
    ~LoopbackServer();

    int port() const;
    std::string host() const;  // "localhost:PORT"
    std::string url() const;   // without a trailing slash

    void setFaultPlan(FaultPlan plan);

private:
    class Implementation;
    std::unique_ptr<Implementation> implementation_;
};

// "localhost:PORT" of a port that refuses connections.
std::string deadHost();
