#pragma once

// A network of the test program's own: a network namespace with the loopback interface up
// and a second address on it (192.0.2.1, a documentation address), so that a server in the
// namespace sees a client from an address outside the loopback range, while no packet ever
// leaves the namespace. Entered once by the program's main, before any thread starts;
// every process it starts (a real vantord) lives in it too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {

inline constexpr const char* kOtherAddress = "192.0.2.1";

namespace detail {

inline bool write_text(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

inline bool set_address(int fd, const char* name, unsigned long request, const char* dotted) {
    ifreq entry{};
    std::strncpy(entry.ifr_name, name, IFNAMSIZ - 1);
    auto* address = reinterpret_cast<sockaddr_in*>(&entry.ifr_addr);
    address->sin_family = AF_INET;
    inet_pton(AF_INET, dotted, &address->sin_addr);
    return ioctl(fd, request, &entry) == 0;
}

}  // namespace detail

// False, with the reason in `why`, when the system lets this process make no namespace
// (a container without the rights): the caller skips its tests then. Root needs a network
// namespace only; anyone else maps itself to root in a user namespace of its own first.
inline bool enter_private_network(std::string& why) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            why = std::string("no network namespace can be made here: ") + std::strerror(errno);
            return false;
        }
        if (!detail::write_text("/proc/self/setgroups", "deny") ||
            !detail::write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !detail::write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = "the user namespace could not be set up";
            return false;
        }
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    bool ready = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &loopback) == 0;
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP | IFF_RUNNING);
    ready = ready && ioctl(fd, SIOCSIFFLAGS, &loopback) == 0;
    ready = ready && detail::set_address(fd, "lo:1", SIOCSIFADDR, kOtherAddress) &&
            detail::set_address(fd, "lo:1", SIOCSIFNETMASK, "255.255.255.255");
    if (fd >= 0) close(fd);
    if (!ready)
        why = std::string("the namespace's loopback interface could not be set up: ") + std::strerror(errno);
    return ready;
}

}  // namespace testing_support
