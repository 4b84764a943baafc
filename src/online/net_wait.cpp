// While a worker sends or receives, the main thread shows the screen as it was with the turning
// loading icon, keeps the window alive and answers its close button.
#include "online/net_wait.h"

#include <unistd.h>

#include "app/game.h"
#include "app/spine.h"
#include "kit/tcp_stream.h"
#include "online/http.h"

namespace zv {
namespace {

constexpr int kIconX = 336, kIconY = 236;
constexpr int kFramesPerIconStep = 5;

class GameWait : public TransferWait {
public:
    explicit GameWait(Game& g) : g_(g) {}

    void Begin() override {
        // Under an input script the wait draws nothing (below): the screen keeps what was drawn.
        if (g_.run.KitEnded || g_.kit.Scripted()) return;
        capture_ = g_.kit.CaptureScreen();
        g_.kit.Clear();
    }

    bool Wait(const std::atomic<bool>& finished, int limitMs) override {
        const long long start = SteadyMs();
        for (;;) {
            if (g_.run.KitEnded) return finished.load(std::memory_order_acquire);
            if (g_.kit.ProcessMessages() != 0) QuitGame(g_, 0, "");  // returns when the player stays
            if (finished.load(std::memory_order_acquire)) return true;
            if (SteadyMs() - start >= limitMs) return false;
            if (g_.kit.Scripted()) {
                // An input script counts flips, and the outside world answers in real time: a wait
                // under a script shows nothing and moves no frame, so a script's later steps land
                // on the same screens however long the server takes.
                usleep(1000);
                continue;
            }
            g_.kit.Clear();
            if (capture_ != kit::kInvalid) g_.kit.DrawImage(0, 0, capture_, false);
            const auto& icon = g_.media.netLoad;
            if (!icon.empty()) g_.kit.DrawImage(kIconX, kIconY, icon[(frame_ / kFramesPerIconStep) % icon.size()], true);
            ++frame_;
            g_.kit.Flip();
            // Headless frames cost nothing: let the worker have the time.
            usleep(1000);
        }
    }

    void End() override {
        if (capture_ != kit::kInvalid && !g_.run.KitEnded) g_.kit.DeleteImage(capture_);
        capture_ = kit::kInvalid;
    }

private:
    Game& g_;
    int capture_ = kit::kInvalid;
    int frame_ = 0;
};

}  // namespace

void PumpForConnect(Game& g) {
    if (g.run.KitEnded) return;
    if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
}

namespace {

class KitStream : public ByteStream {
public:
    explicit KitStream(std::unique_ptr<kit::TcpStream> s) : s_(std::move(s)) {}
    int Send(const void* data, int length) override { return s_->Send(data, length); }
    int Receive(void* buffer, int capacity) override { return s_->Receive(buffer, capacity); }
    void Shutdown() override { s_->Shutdown(); }

private:
    std::unique_ptr<kit::TcpStream> s_;
};

}  // namespace

StreamOpener KitStreamOpener(Game* g) {
    return [g](const std::string& host, int port, std::shared_ptr<ByteStream>& out) {
        std::unique_ptr<kit::TcpStream> s;
        const int r = kit::TcpStream::Connect(host, port, s, [g] { if (g) PumpForConnect(*g); });
        if (r == 0) out = std::make_shared<KitStream>(std::move(s));
        return r;
    };
}

std::shared_ptr<TransferWait> MakeGameWait(Game& g) { return std::make_shared<GameWait>(g); }

std::shared_ptr<HttpTransport> MakeGameTransport(Game& g) {
    return std::make_shared<SocketTransport>(KitStreamOpener(&g), MakeGameWait(g));
}

}  // namespace zv
