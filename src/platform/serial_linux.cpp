#include "platform/serial_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "text/unicode.h"

namespace brelvik::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::expected<speed_t, PlatformError> speed_constant(std::uint32_t baud) {
  struct Entry {
    std::uint32_t baud;
    speed_t speed;
  };
  // B0 means "hang up", not a line speed, so 0 is refused like any other unknown rate.
  static constexpr Entry kSpeeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const Entry& e : kSpeeds) {
    if (e.baud == baud) return e.speed;
  }
  return std::unexpected(os_error(EINVAL));
}

PlatformError timed_out() { return {static_cast<std::uint32_t>(ETIMEDOUT), "operation timed out"}; }

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; 0 when it passed, -1 with errno on failure.
int wait_for(int fd, short events, Clock::time_point deadline, short& revents) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, remaining_ms(deadline));
    if (r < 0 && errno == EINTR) continue;
    revents = p.revents;
    return r;
  }
}

class LinuxSerialPort final : public SerialPort {
 public:
  explicit LinuxSerialPort(int fd) : fd_(fd) {}
  // Called once this descriptor made the tty exclusive, so close() undoes only its own flag.
  void owns_exclusive_flag() { owns_exclusive_ = true; }
  ~LinuxSerialPort() override { close(); }
  LinuxSerialPort(const LinuxSerialPort&) = delete;
  LinuxSerialPort& operator=(const LinuxSerialPort&) = delete;

  std::expected<void, PlatformError> write_all(std::span<const std::uint8_t> bytes) override {
    const auto deadline = Clock::now() + kSerialTimeout;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return std::unexpected(os_error(errno));
      short revents = 0;
      const int r = wait_for(fd_, POLLOUT, deadline, revents);
      if (r < 0) return std::unexpected(os_error(errno));
      if (r == 0) return std::unexpected(timed_out());
    }
    return {};
  }

  std::expected<void, PlatformError> flush() override {
    while (::tcdrain(fd_) != 0) {
      if (errno != EINTR) return std::unexpected(os_error(errno));
    }
    return {};
  }

  std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buffer) override {
    if (buffer.empty()) return 0;
    const auto deadline = Clock::now() + kSerialTimeout;
    for (;;) {
      short revents = 0;
      const int r = wait_for(fd_, POLLIN, deadline, revents);
      if (r < 0) return std::unexpected(SerialReadError{SerialReadFailure::Failed, os_error(errno)});
      if (r == 0) return std::unexpected(SerialReadError{SerialReadFailure::TimedOut, timed_out()});
      if (revents & POLLNVAL) {
        return std::unexpected(SerialReadError{SerialReadFailure::Failed, os_error(EBADF)});
      }
      // Any other event (data, hang-up, error) is settled by the read itself.
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n > 0) return static_cast<std::size_t>(n);
      // A tty that was hung up (adapter unplugged, other end of a pty closed) reads as end of
      // file; for a port that is an I/O error, not an empty read.
      if (n == 0) return std::unexpected(SerialReadError{SerialReadFailure::Failed, os_error(EIO)});
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::unexpected(SerialReadError{SerialReadFailure::Failed, os_error(errno)});
    }
  }

  void close() override {
    if (fd_ < 0) return;
    // The exclusive flag belongs to the tty, which may outlive this descriptor (a pty).
    if (owns_exclusive_) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool owns_exclusive_ = false;
};

// Raw 8N1, receiver on, modem status ignored, no flow control of any kind; reads never block in
// the driver (poll() does the waiting).
std::expected<void, PlatformError> configure(int fd, std::uint32_t baud) {
  const auto speed = speed_constant(baud);
  if (!speed) return std::unexpected(speed.error());
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return std::unexpected(os_error(errno));
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0) {
    return std::unexpected(os_error(errno));
  }
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return std::unexpected(os_error(errno));
  // Opening a tty raises DTR and RTS; lower them at once. A device without modem lines (a
  // pseudo-terminal, some virtual ports) has nothing asserted and refuses the request: that is
  // the state asked for, so it is not a failure.
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (::ioctl(fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
    return std::unexpected(os_error(errno));
  }
  return {};
}

std::expected<std::unique_ptr<SerialPort>, PlatformError> open_port(std::string_view name,
                                                                    std::uint32_t baud) {
  // Names such as "ttyUSB0" are looked for in /dev, as COM names are on Windows.
  std::string path(name);
  if (!path.empty() && path.front() != '/') path = "/dev/" + path;
  if (path.find('\0') != std::string::npos) return std::unexpected(os_error(ENOENT));

  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno));
  auto port = std::make_unique<LinuxSerialPort>(fd);
  // Nothing may be written to something that is not a terminal.
  if (!::isatty(fd)) return std::unexpected(os_error(ENOTTY));
  // TIOCEXCL keeps other opens out, but root ignores it; flock covers root and every program
  // that locks the same way. Both refusals read as "busy".
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return std::unexpected(os_error(errno == EWOULDBLOCK ? EBUSY : errno));
  }
  // Root gets past another program's TIOCEXCL at open(); it still must not share the line.
  int already_exclusive = 0;
  if (::ioctl(fd, TIOCGEXCL, &already_exclusive) == 0 && already_exclusive != 0) {
    return std::unexpected(os_error(EBUSY));
  }
  if (::ioctl(fd, TIOCEXCL) != 0) return std::unexpected(os_error(errno));
  port->owns_exclusive_flag();
  if (auto ok = configure(fd, baud); !ok) return std::unexpected(ok.error());
  return port;
}

std::optional<std::string> read_attribute(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string value(text::trim(content));
  if (value.empty()) return std::nullopt;
  return value;
}

std::string subsystem_of(const std::filesystem::path& device) {
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(device / "subsystem", ec);
  return ec ? std::string() : target.filename().string();
}

// The nearest ancestor that tells the kind: a USB device (not one of its interfaces), a
// Bluetooth node or a PCI function. A USB adapter behind a PCI host controller is USB.
void classify(const std::filesystem::path& sysfs_root, std::filesystem::path device,
              SerialPortInfo& info) {
  const auto devices = sysfs_root / "devices";
  std::error_code ec;
  while (!device.empty() && device != devices && device != device.root_path()) {
    const std::string subsystem = subsystem_of(device);
    if (subsystem == "usb" && std::filesystem::exists(device / "idVendor", ec)) {
      info.kind = SerialPortKind::Usb;
      info.manufacturer = read_attribute(device / "manufacturer");
      info.product = read_attribute(device / "product");
      return;
    }
    if (subsystem == "bluetooth") {
      info.kind = SerialPortKind::Bluetooth;
      return;
    }
    if (subsystem == "pci") {
      info.kind = SerialPortKind::Pci;
      return;
    }
    device = device.parent_path();
  }
}

// ttyS2 before ttyS10: names compare by their text, then by the number they end with.
bool natural_less(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    return std::pair<std::string_view, std::string_view>(std::string_view(s).substr(0, i),
                                                         std::string_view(s).substr(i));
  };
  const auto [pa, na] = split(a);
  const auto [pb, nb] = split(b);
  if (pa != pb) return pa < pb;
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

class LinuxSerialFacility final : public SerialFacility {
 public:
  explicit LinuxSerialFacility(std::filesystem::path root) : root_(std::move(root)) {}
  std::expected<std::unique_ptr<SerialPort>, PlatformError> open(std::string_view name,
                                                                 std::uint32_t baud) override {
    return open_port(name, baud);
  }
  std::expected<std::vector<SerialPortInfo>, PlatformError> list_ports() override {
    return list_serial_ports_in(root_);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace

std::expected<std::vector<SerialPortInfo>, PlatformError> list_serial_ports_in(
    const std::filesystem::path& sysfs_root) {
  namespace fs = std::filesystem;
  const fs::path class_dir = sysfs_root / "class" / "tty";
  std::error_code ec;
  fs::directory_iterator it(class_dir, ec);
  if (ec) return std::unexpected(os_error(ec.value()));

  std::vector<std::string> names;
  for (const fs::directory_entry& entry : it) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end(), natural_less);

  std::vector<SerialPortInfo> ports;
  for (const std::string& name : names) {
    const fs::path node = class_dir / name;
    SerialPortInfo info;
    info.name = "/dev/" + name;
    std::error_code link_ec;
    const fs::path device = fs::canonical(node / "device", link_ec);
    if (link_ec) {
      // Consoles and pseudo-terminals have no device; RFCOMM ports are virtual too but real.
      if (!name.starts_with("rfcomm")) continue;
      info.kind = SerialPortKind::Bluetooth;
      ports.push_back(std::move(info));
      continue;
    }
    // The serial core keeps placeholder ports with no UART behind them (type 0).
    if (read_attribute(node / "type") == "0") continue;
    classify(sysfs_root, device, info);
    ports.push_back(std::move(info));
  }
  return ports;
}

std::unique_ptr<SerialFacility> make_linux_serial_facility(std::filesystem::path sysfs_root) {
  return std::make_unique<LinuxSerialFacility>(std::move(sysfs_root));
}

SerialFacility& system_serial_facility() {
  static const std::unique_ptr<SerialFacility> facility = make_linux_serial_facility();
  return *facility;
}

}  // namespace brelvik::platform
