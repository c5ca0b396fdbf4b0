// The termios serial facility on real pseudo-terminals, and its port list on a fake sysfs tree.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "fixtures/pty_scale.h"
#include "platform/serial_linux.h"

namespace brelvik::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test gets its own pseudo-terminal. The facility opens the port name as it would a real
// line, while the test plays the device by reading and writing the master end.
struct SerialOnPty : testing::Test {
  std::unique_ptr<SerialFacility> serial = make_linux_serial_facility();
  test::PtyScale scale;  // only its master is used here

  std::unique_ptr<SerialPort> open_ok(std::uint32_t baud = 9600) {
    auto port = serial->open(scale.port_name(), baud);
    EXPECT_TRUE(port) << port.error().message;
    return port ? std::move(*port) : nullptr;
  }
  // Collects what the port has sent. It waits up to 50 times 2 ms for the first bytes, then goes
  // on until a read brings nothing. This relies on a master descriptor that does not block, or the
  // read after the last byte would hang.
  std::string master_read() {
    std::string out;
    char buf[256];
    for (int i = 0; i < 50; ++i) {
      const ssize_t n = ::read(scale.master_fd(), buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
      } else if (!out.empty()) {
        break;
      } else {
        ::usleep(2000);
      }
    }
    return out;
  }
};

TEST_F(SerialOnPty, OpensRaw8N1WithoutFlowControlAtTheAskedSpeed) {
  auto port = open_ok(4800);
  ASSERT_TRUE(port);
  termios t{};
  // On Linux, asking the master for attributes gives those of the terminal end, so this sees what
  // open() has set there.
  ASSERT_EQ(::tcgetattr(scale.master_fd(), &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(SerialOnPty, WritesEveryByteUnchanged) {
  auto port = open_ok();
  ASSERT_TRUE(port);
  // A cooked terminal could change these bytes and a C string would be cut at the NUL. With output
  // processing on, '\n' could arrive as '\r\n', making six bytes of five.
  const std::uint8_t bytes[] = {'S', '\r', '\n', 0x00, 0xFF};
  ASSERT_TRUE(port->write_all(bytes));
  EXPECT_TRUE(port->flush());
  EXPECT_EQ(master_read(), std::string("S\r\n\0\xFF", 5));
}

TEST_F(SerialOnPty, ReadReturnsWhatIsThereAndTimesOutWhenNothingComes) {
  auto port = open_ok();
  ASSERT_TRUE(port);
  std::uint8_t buf[64];

  const auto before = std::chrono::steady_clock::now();
  auto none = port->read(buf);
  EXPECT_GE(std::chrono::steady_clock::now() - before, kSerialTimeout);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, SerialReadFailure::TimedOut);

  // 100 bytes do not fit the 64-byte buffer. The first read fills it, and the second returns the
  // remaining 36 as a success without waiting for a full buffer.
  const std::string hundred(100, 'x');
  ASSERT_EQ(::write(scale.master_fd(), hundred.data(), hundred.size()), 100);
  auto first = port->read(buf);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 64u);
  auto second = port->read(buf);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, 36u);
}

TEST_F(SerialOnPty, IsExclusiveUntilClosed) {
  auto first = open_ok();
  ASSERT_TRUE(first);
  auto second = serial->open(scale.port_name(), 9600);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, static_cast<std::uint32_t>(EBUSY));
  EXPECT_EQ(second.error().message, "Device or resource busy (os error 16)");
  // The object stays alive here, so it is close() itself, not the destructor, that must drop the
  // descriptor and the exclusive hold before the next open can succeed.
  first->close();
  EXPECT_EQ(test::open_descriptors_to(scale.port_name()), 0);
  EXPECT_TRUE(open_ok());
}

TEST_F(SerialOnPty, KeepsOutOfAPortAnotherProgramMadeExclusive) {
  // Another program that asks for exclusivity without a lock; root passes its TIOCEXCL at open().
  const int other = ::open(scale.port_name().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
  auto port = serial->open(scale.port_name(), 9600);
  ASSERT_FALSE(port);
  EXPECT_EQ(port.error().code, static_cast<std::uint32_t>(EBUSY));
  // The flag belongs to the terminal and not to one descriptor. An open that cleared it on its way
  // out would take it from the other program, so it is read back through that program's
  // descriptor.
  int still_exclusive = 0;
  ASSERT_EQ(::ioctl(other, TIOCGEXCL, &still_exclusive), 0);
  EXPECT_EQ(still_exclusive, 1) << "the refused open cleared the other program's flag";
  ::close(other);
}

TEST_F(SerialOnPty, FindsANameWithoutFolderUnderDev) {
  // Cuts the five characters of "/dev/", so "/dev/pts/3" becomes "pts/3", which open() must look
  // up under /dev and not in the working directory.
  const std::string name = scale.port_name().substr(std::string("/dev/").size());  // "pts/N"
  auto port = serial->open(name, 9600);
  EXPECT_TRUE(port) << port.error().message;
}

TEST_F(SerialOnPty, RefusesSpeedsTheLineCannotRun) {
  // In termios a speed of zero means hang up, so it needs refusing as much as a rate without a
  // constant. A descriptor left behind would show in the count below.
  for (std::uint32_t baud : {0u, 12345u, 4294967295u}) {
    auto port = serial->open(scale.port_name(), baud);
    ASSERT_FALSE(port) << baud;
    EXPECT_EQ(port.error().message, "Invalid argument (os error 22)");
    EXPECT_EQ(test::open_descriptors_to(scale.port_name()), 0);
  }
}

TEST(SerialOpen, NeverTouchesSomethingThatIsNotATerminal) {
  const fs::path file = fs::temp_directory_path() / ("brelvik-serial-" + std::to_string(::getpid()));
  { std::ofstream(file) << "keep"; }
  // The stream that wrote the file has already gone out of scope, so its text is in the file
  // before the facility opens it.
  auto serial = make_linux_serial_facility();
  auto port = serial->open(file.string(), 9600);
  ASSERT_FALSE(port);
  EXPECT_EQ(port.error().message, "Inappropriate ioctl for device (os error 25)");
  std::ifstream in(file);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
  fs::remove(file);

  auto missing = serial->open("/dev/ttyBRELVIK-absent", 9600);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

// A temporary folder laid out like /sys: class/tty entries pointing into devices/, bus links.
class FakeSysfs {
 public:
  FakeSysfs() : root_(fs::temp_directory_path() / ("brelvik-sysfs-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(counter_++))) {
    // class/tty exists even with no ports, which sets an empty list apart from a missing tree.
    fs::create_directories(root_ / "class" / "tty");
    // These are the targets of the subsystem links made by device(). A bus missing here would
    // leave that link dangling, so a new bus name must be added to this list first.
    for (const char* bus : {"usb", "usb-serial", "pci", "pnp", "platform", "serial-base", "bluetooth"}) {
      fs::create_directories(root_ / "bus" / bus);
    }
  }
  ~FakeSysfs() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

  // A device folder under devices/ on the given bus, with optional attribute files.
  fs::path device(const std::string& path, const std::string& bus,
                  std::vector<std::pair<std::string, std::string>> attributes = {}) {
    // Missing parents are made as plain folders, with no subsystem link of their own. A path can
    // be given only once, since making the same link again throws.
    const fs::path dir = root_ / "devices" / path;
    fs::create_directories(dir);
    fs::create_directory_symlink(root_ / "bus" / bus, dir / "subsystem");
    for (const auto& [name, value] : attributes) std::ofstream(dir / name) << value;
    return dir;
  }
  // A tty class entry, its node under parent/tty/name and a device link to parent.
  void tty(const std::string& name, const fs::path& parent, const std::string& type = "") {
    const fs::path node = parent / "tty" / name;
    fs::create_directories(node);
    if (parent != root_ / "devices" / "virtual") fs::create_directory_symlink(parent, node / "device");
    if (!type.empty()) std::ofstream(node / "type") << type << "\n";
    fs::create_directory_symlink(node, root_ / "class" / "tty" / name);
  }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

TEST(SerialPortListFromSysfs, ClassifiesEachPortAndKeepsANaturalOrder) {
  FakeSysfs sys;
  const auto pci_host = sys.device("pci0000:00/0000:00:14.0", "pci");
  // The text files sit two folders above the usb-serial device that holds ttyUSB0. The lister has
  // to climb to find them, and to drop the line break that ends each value.
  const auto ftdi = sys.device("pci0000:00/0000:00:14.0/usb1/1-2", "usb",
                               {{"idVendor", "0403\n"}, {"manufacturer", "FTDI\n"}, {"product", "FT232R USB UART\n"}});
  const auto ftdi_if = sys.device("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", "usb");
  const auto ftdi_port = sys.device("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0", "usb-serial");
  sys.tty("ttyUSB0", ftdi_port);
  sys.device("pci0000:00/0000:00:14.0/usb1/1-3", "usb", {{"idVendor", "2341\n"}});
  const auto acm_if = sys.device("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0", "usb");
  sys.tty("ttyACM0", acm_if);
  const auto card = sys.device("pci0000:00/0000:00:16.3", "pci");
  sys.tty("ttyS10", card, "4");
  sys.device("pnp0/00:01", "pnp");
  sys.device("pnp0/00:01/00:01:0", "serial-base");
  const auto builtin = sys.device("pnp0/00:01/00:01:0/00:01:0.0", "serial-base");
  sys.tty("ttyS2", builtin, "4");
  sys.device("platform/serial8250", "platform");
  const auto placeholder = sys.device("platform/serial8250/serial8250:0/serial8250:0.3", "serial-base");
  // ttyS3 carries type 0 and sits on the platform bus, and it is not in the expected list, unlike
  // ttyS2 and ttyS10 with type 4.
  sys.tty("ttyS3", placeholder, "0");
  const auto virt = sys.root() / "devices" / "virtual";
  fs::create_directories(virt);
  // Of these three virtual entries only rfcomm0 is expected. None has a device link, so there is
  // nothing but the name to tell it by.
  sys.tty("tty0", virt);
  sys.tty("ptmx", virt);
  sys.tty("rfcomm0", virt);
  (void)pci_host;
  (void)ftdi;
  (void)ftdi_if;

  auto ports = list_serial_ports_in(sys.root());
  ASSERT_TRUE(ports) << ports.error().message;
  // Numbers inside names count as numbers in this order: ttyS2 comes before ttyS10, which plain
  // text order would reverse.
  struct Expected {
    std::string name;
    SerialPortKind kind;
    std::optional<std::string> manufacturer, product;
  } expected[] = {
      {"/dev/rfcomm0", SerialPortKind::Bluetooth, std::nullopt, std::nullopt},
      {"/dev/ttyACM0", SerialPortKind::Usb, std::nullopt, std::nullopt},
      {"/dev/ttyS2", SerialPortKind::Unknown, std::nullopt, std::nullopt},
      {"/dev/ttyS10", SerialPortKind::Pci, std::nullopt, std::nullopt},
      {"/dev/ttyUSB0", SerialPortKind::Usb, "FTDI", "FT232R USB UART"},
  };
  ASSERT_EQ(ports->size(), std::size(expected));
  for (std::size_t i = 0; i < ports->size(); ++i) {
    const SerialPortInfo& p = (*ports)[i];
    EXPECT_EQ(p.name, expected[i].name);
    EXPECT_EQ(p.kind, expected[i].kind) << p.name;
    EXPECT_EQ(p.manufacturer, expected[i].manufacturer) << p.name;
    EXPECT_EQ(p.product, expected[i].product) << p.name;
  }
}

TEST(SerialPortListFromSysfs, IsEmptyWithoutPortsAndFailsWithoutTheTree) {
  FakeSysfs sys;
  auto none = list_serial_ports_in(sys.root());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  auto missing = list_serial_ports_in(sys.root() / "absent");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST(SerialPortListFromSysfs, ReadsTheRealSystemWithoutFailing) {
  // Only success is checked, as the ports present depend on the machine.
  EXPECT_TRUE(system_serial_facility().list_ports());
}

}  // namespace
}  // namespace brelvik::platform
