/*
 * Builds a throwaway network out of Linux namespaces by running `ip`, `nft` and vde command lines
 * through a shell, and breaks its links on request. The constructor makes the switch and host
 * namespaces one by one, then wires them with a single script. A failed step leaves its reason in
 * `_problem` and the object still destructs, so every namespace that needs removing must be in
 * `_switch`, `_hosts` or `_infrastructure` by then. Later calls find a host by its index in
 * `_hosts` and write their nftables rules to files in `_scratch`. The destructor kills, waits,
 * deletes the namespaces and then removes the scratch directory.
 */
#include "faults/NetworkLab.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace orvane::test {
namespace {

// The pid keeps test processes running side by side apart and the counter keeps labs within one
// process apart: process 4121 gets orvf4121x0, then orvf4121x1. Namespace names and the scratch
// directory all start with it.
std::string UniquePrefix() {
    static std::atomic<int> counter{0};
    return fmt::format("orvf{}x{}", ::getpid(), counter++);
}

} // namespace

// Reads until end of file before closing, so the call also waits for any background process that
// still holds the pipe. Commands that leave daemons behind must redirect their output, as SetDelay
// does.
bool NetworkLab::Shell(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        text += buffer.data();
    const int status = ::pclose(pipe);
    // Filled on failure too, because callers append it to their problem text. If popen itself
    // fails, `output` keeps its old value.
    if (output)
        *output = text;
    return status == 0;
}

bool NetworkLab::HaveCommand(const std::string& name) {
    return Shell("command -v " + name + " >/dev/null");
}

// Early returns leave a usable object with ok() false. Names are recorded only once their
// namespace exists, so the destructor can clean up a lab that is half built.
NetworkLab::NetworkLab(int hosts) : _prefix(UniquePrefix()) {
    if (::geteuid() != 0) {
        _problem = "network namespaces need root (run the fault suite as root)";
        return;
    }
    if (!Shell("command -v ip", &_ip)) {
        _problem = "iproute2's ip is not installed";
        return;
    }
    // Cuts the newline that ends the shell's answer: in "/usr/sbin/ip\n" the last character kept
    // is at 11, so erasing starts at 12. On() passes this path as a program name, where a trailing
    // newline would not match the file.
    _ip.erase(_ip.find_last_not_of(" \n") + 1);
    _switch = _prefix + "sw";
    std::string output;
    if (!Shell("ip netns add " + _switch, &output)) {
        _problem = "cannot make a network namespace: " + output;
        // An empty name tells the destructor that there is no switch namespace to delete.
        _switch.clear();
        return;
    }
    _scratch = (std::filesystem::temp_directory_path() / _prefix).string();
    std::filesystem::create_directories(_scratch);
    // The wiring is gathered into one script and run by one shell. `set -e` stops it at the first
    // failing command, which makes Shell return false.
    std::string script = fmt::format("set -e; ip -n {0} link add br0 type bridge; ip -n {0} link set br0 up; "
                                     "ip -n {0} link set lo up; ",
                                     _switch);
    for (int i = 0; i < hosts; ++i) {
        const std::string host = fmt::format("{}h{}", _prefix, i);
        if (!Shell("ip netns add " + host, &output)) {
            _problem = "cannot make a network namespace: " + output;
            return;
        }
        // `_hosts` and `_addresses` grow together, since one index is used for both.
        _hosts.push_back(host);
        _addresses.push_back(fmt::format("10.77.0.{}", i + 1));
        script += fmt::format("ip -n {0} link add eth0 type veth peer name p{1} netns {2}; "
                              "ip -n {2} link set p{1} master br0; ip -n {2} link set p{1} up; "
                              "ip -n {0} addr add {3}/24 broadcast 10.77.0.255 dev eth0; "
                              "ip -n {0} link set eth0 up; ip -n {0} link set lo up; ",
                              host, i, _switch, _addresses.back());
    }
    if (!Shell(script, &output))
        _problem = "cannot wire the test network: " + output;
}

// Processes go first, because a namespace lives on while a process is inside it, even after its
// name is deleted.
NetworkLab::~NetworkLab() {
    std::vector<std::string> all = _hosts;
    all.insert(all.end(), _infrastructure.begin(), _infrastructure.end());
    if (!_switch.empty())
        all.push_back(_switch);
    for (const auto& name : all) {
        std::string pids;
        Shell("ip netns pids " + name, &pids);
        std::istringstream list(pids);
        // Extraction stops at the first word that is not a number, so an empty list or an error
        // message kills nothing.
        for (int pid; list >> pid;)
            ::kill(pid, SIGKILL);
    }
    // SIGKILL takes effect asynchronously; the pause gives the processes time to exit before their
    // namespaces are deleted.
    if (!all.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& name : all)
        Shell("ip netns del " + name);
    if (!_scratch.empty())
        std::filesystem::remove_all(_scratch);
}

// A bad index throws std::out_of_range; a negative one becomes a huge unsigned value and throws as
// well.
std::string NetworkLab::Address(int host) const {
    return _addresses.at(static_cast<std::size_t>(host));
}

// Arguments stay separate elements and pass through no shell here, so spaces in them need no
// quoting.
std::vector<std::string> NetworkLab::On(int host, std::vector<std::string> arguments) const {
    std::vector<std::string> command{_ip, "netns", "exec", Namespace(host)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::vector<int> NetworkLab::Pids(int host) const {
    std::string pids;
    Shell("ip netns pids " + Namespace(host), &pids);
    std::vector<int> result;
    std::istringstream list(pids);
    for (int pid; list >> pid;)
        result.push_back(pid);
    return result;
}

bool NetworkLab::SetLoss(int host, int percent) {
    const std::string& ns = Namespace(host);
    // Removes the rules of an earlier call, since loading the file again would add to the same
    // table. The result is ignored because the first call finds no table.
    Shell(fmt::format("ip netns exec {} nft delete table inet orvane_faults", ns));
    if (percent <= 0)
        return true;
    // numgen draws per packet, so each direction loses its share independently.
    const std::string verdict =
        percent >= 100 ? "drop" : fmt::format("numgen random mod 100 < {} drop", percent);
    // At 20 percent the draw runs from 0 to 99 and 0 to 19 drop, so a request and its reply both
    // survive 0.8 × 0.8 = 64% of the time. Matching eth0 leaves loopback traffic alone. Doubled
    // braces are fmt's escape for single ones.
    const std::string rules =
        fmt::format("table inet orvane_faults {{\n"
                    "  chain in {{ type filter hook input priority 0; iifname \"eth0\" {0}; }}\n"
                    "  chain out {{ type filter hook output priority 0; oifname \"eth0\" {0}; }}\n"
                    "}}\n",
                    verdict);
    const std::string file = _scratch + "/" + ns + ".nft";
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(rules.c_str(), out);
        std::fclose(out);
    }
    return Shell(fmt::format("ip netns exec {} nft -f {}", ns, file));
}

// The new host goes to the end of `_hosts`: in a lab of two it becomes index 2. The second switch
// has a fixed name, so another call on the same lab stops at creating it and returns -1.
int NetworkLab::AddSecondSubnet(std::optional<int> dualHomed) {
    std::string output;
    const std::string secondSwitch = _prefix + "sw1";
    const std::string host = fmt::format("{}h{}", _prefix, _hosts.size());
    for (const std::string& name : {secondSwitch, host}) {
        if (!Shell("ip netns add " + name, &output)) {
            _problem = "cannot make a network namespace: " + output;
            return -1;
        }
    }
    // Kept out of `_hosts` so that host indices count test hosts alone, while the destructor still
    // removes it.
    _infrastructure.push_back(secondSwitch);
    _hosts.push_back(host);
    _addresses.push_back("10.77.1.100");
    // Joins namespace {0}'s interface {1} at address {2} to the second switch as port {3}.
    const auto join = [&](const std::string& ns, const std::string& name, const std::string& address,
                          const std::string& port) {
        return fmt::format(
            "ip -n {0} link add {1} type veth peer name {3} netns {4}; "
            "ip -n {4} link set {3} master br0; ip -n {4} link set {3} up; "
            "ip -n {0} addr add {2}/24 broadcast 10.77.1.255 dev {1}; ip -n {0} link set {1} up; ",
            ns, name, address, port, secondSwitch);
    };
    std::string script = fmt::format("set -e; ip -n {0} link add br0 type bridge; ip -n {0} link set br0 up; "
                                     "ip -n {1} link set lo up; ",
                                     secondSwitch, host);
    script += join(host, "eth0", "10.77.1.100", "pnew");
    if (dualHomed) {
        script += join(Namespace(*dualHomed), "eth1", fmt::format("10.77.1.{}", *dualHomed + 1), "pdual");
    } else {
        const std::string router = _prefix + "rt";
        if (!Shell("ip netns add " + router, &output)) {
            _problem = "cannot make a network namespace: " + output;
            return -1;
        }
        _infrastructure.push_back(router);
        script +=
            fmt::format("ip -n {0} link add eth0 type veth peer name prt netns {1}; "
                        "ip -n {1} link set prt master br0; ip -n {1} link set prt up; "
                        "ip -n {0} addr add 10.77.0.254/24 broadcast 10.77.0.255 dev eth0; "
                        "ip -n {0} link set eth0 up; ip netns exec {0} sysctl -qw net.ipv4.ip_forward=1; ",
                        router, _switch);
        // Both router ports are called prt, which works because they sit in different switch
        // namespaces.
        script += join(router, "eth1", "10.77.1.1", "prt");
        script += fmt::format("ip -n {} route add default via 10.77.1.1; ", host);
        for (std::size_t i = 0; i + 1 < _hosts.size(); ++i)
            script += fmt::format("ip -n {} route add 10.77.1.0/24 via 10.77.0.254; ", _hosts[i]);
    }
    if (!Shell(script, &output)) {
        _problem = "cannot wire the second subnet: " + output;
        return -1;
    }
    return static_cast<int>(_hosts.size()) - 1;
}

bool NetworkLab::DropLimitedBroadcast() {
    const std::string file = _scratch + "/switch.nft";
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs("table bridge orvane_switch {\n"
                   "  chain forward { type filter hook forward priority 0; ip daddr 255.255.255.255 drop; }\n"
                   "}\n",
                   out);
        std::fclose(out);
    }
    return Shell(fmt::format("ip netns exec {} nft -f {}", _switch, file));
}

// The rule has no verdict, so it counts datagrams and lets them pass. A table apart from SetLoss's
// keeps the count when loss changes, and deleting it first restarts the count at 0.
bool NetworkLab::CountDatagramsTo(int host, int port) {
    const std::string file = fmt::format("{}/count{}.nft", _scratch, host);
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(fmt::format("table inet orvane_count {{\n"
                               "  chain out {{ type filter hook output priority 0; udp dport {} counter; }}\n"
                               "}}\n",
                               port)
                       .c_str(),
                   out);
        std::fclose(out);
    }
    Shell(fmt::format("ip netns exec {} nft delete table inet orvane_count", Namespace(host)));
    return Shell(fmt::format("ip netns exec {} nft -f {}", Namespace(host), file));
}

long NetworkLab::DatagramsSentTo(int host) const {
    std::string listing;
    if (!Shell(fmt::format("ip netns exec {} nft list table inet orvane_count", Namespace(host)), &listing))
        return -1;
    // The listing reads like "counter packets 12 bytes 480". The searched text is 16 characters
    // long, and stol stops at the space after 12.
    const std::size_t at = listing.find("counter packets ");
    return at == std::string::npos ? -1 : std::stol(listing.substr(at + 16));
}

bool NetworkLab::RouteLimitedBroadcast(int host) {
    return Shell(fmt::format("ip -n {} route add 255.255.255.255/32 dev eth0", Namespace(host)));
}

// Works on port p{host} of the first switch, so the host must be one the constructor made. Bridge
// and tap names are fixed per host, so a second call for the same host fails at the first link.
bool NetworkLab::SetDelay(int host, std::chrono::milliseconds delay, std::chrono::milliseconds jitter) {
    if (!HaveCommand("vde_switch") || !HaveCommand("wirefilter"))
        return false;
    // The host's bridge port moves to a bridge of its own with tap A; tap B joins the network's
    // bridge; the hub on A and wirefilter between the hub and B carry (and delay) the traffic.
    const std::string dir = fmt::format("{}/vde{}", _scratch, host);
    // The sleep of 0.3 seconds gives the hub time to open its socket before wirefilter connects,
    // and `sleep infinity` holds wirefilter's input open. Both run inside the switch namespace,
    // where the destructor finds them by pid. A delay of 50 with jitter 10 becomes `-d 50+10`.
    const std::string script = fmt::format(
        "set -e; ip -n {0} link add brd{1} type bridge; ip -n {0} link set brd{1} up; "
        "ip -n {0} tuntap add dev ta{1} mode tap; ip -n {0} tuntap add dev tb{1} mode tap; "
        "ip -n {0} link set ta{1} master brd{1}; ip -n {0} link set tb{1} master br0; "
        "ip -n {0} link set ta{1} up; ip -n {0} link set tb{1} up; "
        "ip -n {0} link set p{1} nomaster; ip -n {0} link set p{1} master brd{1}; "
        "ip netns exec {0} vde_switch --daemon --hub --tap ta{1} --sock {2} </dev/null >{2}.switch.log 2>&1; "
        "sleep 0.3; "
        "ip netns exec {0} setsid -f sh -c 'sleep infinity | wirefilter -v {2}:tap://tb{1} -d {3}+{4}' "
        "</dev/null >{2}.wirefilter.log 2>&1",
        _switch, host, dir, delay.count(), jitter.count());
    return Shell(script);
}

} // namespace orvane::test
