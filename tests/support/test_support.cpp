#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/camtest-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadOld_ = true;
        old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

namespace {

std::uint32_t u32At(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool readExactly(int fd, std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        ssize_t got = ::recv(fd, data, length, 0);
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

}  // namespace

std::vector<std::uint8_t> le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

FakeDevice::FakeDevice(std::string socketPath, Policy policy)
    : path_(std::move(socketPath)), policy_(std::move(policy)) {
    if (!policy_) {
        policy_ = [](const Frame& frame) {
            Answer answer;
            answer.bytes.assign(frame.outputCapacity, 0);
            return answer;
        };
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::pipe(wakeFd_) != 0) {
        throw std::runtime_error("fake device cannot listen on " + path_ + ": " + std::strerror(errno));
    }
    thread_ = std::thread([this] { serve(); });
}

FakeDevice::~FakeDevice() {
    char stop = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd_[1], &stop, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
    ::unlink(path_.c_str());
}

int FakeDevice::waitForConnections(int count) const {
    for (int waited = 0; connections_.load() < count && waited < 5000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return connections_.load();
}

std::vector<Frame> FakeDevice::frames() const {
    std::lock_guard guard(lock_);
    return frames_;
}

// One thread serves the listening socket and every connection, one request at a time, which is all
// the library under test needs (it makes its requests one after another).
void FakeDevice::serve() {
    std::vector<std::pair<int, int>> open;  // fd, connection id
    for (;;) {
        std::vector<pollfd> watch{{wakeFd_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (auto [fd, id] : open) {
            watch.push_back({fd, POLLIN, 0});
        }
        if (::poll(watch.data(), watch.size(), -1) < 0) {
            continue;
        }
        if (watch[0].revents != 0) {
            break;
        }
        if (watch[1].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                open.emplace_back(fd, ++connections_);
            }
        }
        for (std::size_t i = 2; i < watch.size(); ++i) {
            if (watch[i].revents == 0) {
                continue;
            }
            int fd = watch[i].fd;
            auto entry = std::find_if(open.begin(), open.end(), [fd](auto& item) { return item.first == fd; });
            std::uint8_t header[12];
            Frame frame;
            frame.connection = entry->second;
            bool alive = readExactly(fd, header, sizeof(header));
            if (alive) {
                frame.code = u32At(header);
                frame.input.resize(u32At(header + 4));
                frame.outputCapacity = u32At(header + 8);
                alive = readExactly(fd, frame.input.data(), frame.input.size());
            }
            if (alive) {
                {
                    std::lock_guard guard(lock_);
                    frames_.push_back(frame);
                }
                Answer answer = policy_(frame);
                alive = !answer.closeInstead && !answer.closeAfter;
                if (!answer.closeInstead && !answer.silent) {
                    writeAll(fd, answer.rawReply.empty()
                                     ? concat({le32(answer.result),
                                               le32(static_cast<std::uint32_t>(answer.bytes.size())),
                                               answer.bytes})
                                     : answer.rawReply);
                }
            }
            if (!alive) {
                ::close(fd);
                open.erase(entry);
            }
        }
    }
    for (auto [fd, id] : open) {
        ::close(fd);
    }
}

}  // namespace testsupport
