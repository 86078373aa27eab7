#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A small network of test hosts on one machine: a switch namespace holding a bridge, and one
// namespace per host joined to the bridge by a veth pair, host i at 10.77.0.(i + 1)/24. Faults are
// added per host: packet loss and partitions with nftables inside the host's namespace, delay and
// jitter with a vde hub and wirefilter spliced between the host's veth and the bridge.
//
// Everything lives in namespaces this object made; the destructor ends the processes still running
// in them (by pid, as `ip netns pids` lists them) and deletes them. Needs root and iproute2;
// `Available()` says why not, so a test can skip.
//
//   NetworkLab lab(2);
//   if (!lab.ok()) GTEST_SKIP() << lab.problem();
//   ChildProcess sim(lab.On(0, {simPath, "--listen", lab.Address(0)}));
//   lab.SetLoss(1, 20);
namespace orvane::test {

class NetworkLab {
public:
    explicit NetworkLab(int hosts);
    ~NetworkLab();
    NetworkLab(const NetworkLab&) = delete;
    NetworkLab& operator=(const NetworkLab&) = delete;

    bool ok() const { return _problem.empty(); }
    const std::string& problem() const { return _problem; }

    std::string Address(int host) const;
    std::string BroadcastAddress() const { return "10.77.0.255"; }
    const std::string& Namespace(int host) const { return _hosts.at(static_cast<std::size_t>(host)); }
    // The command line that runs `arguments` inside the host's namespace.
    std::vector<std::string> On(int host, std::vector<std::string> arguments) const;
    // The pids running inside the host's namespace.
    std::vector<int> Pids(int host) const;

    // Drops this share of the packets the host sends and receives on its link (0 lifts it; 100 is
    // a partition). Returns false when nftables is missing or refuses.
    bool SetLoss(int host, int percent);
    // Delays both directions of the host's link by `delay` ± `jitter`. False when vde is missing.
    bool SetDelay(int host, std::chrono::milliseconds delay, std::chrono::milliseconds jitter);
    // Sends the host's limited broadcasts (255.255.255.255) out of its link. A namespace has no
    // route for that address (its only routes are the lab's subnet), so without this a send fails
    // with "Network is unreachable". The route is added inside the host's namespace alone.
    bool RouteLimitedBroadcast(int host);

    // A second subnet, 10.77.1.0/24, on a switch of its own, with a new host on it at 10.77.1.100
    // (returned). `dualHomed`, when given (a host index), gets a second interface, eth1, on that
    // subnet at 10.77.1.(dualHomed + 1); without it, a router joins the two subnets (10.77.0.254
    // and 10.77.1.1, forwarding unicast and, as routers do, no broadcast) and every host routes
    // the other subnet through it. Returns -1 when it cannot be wired (problem() says why).
    int AddSecondSubnet(std::optional<int> dualHomed);
    // Drops the limited broadcast (255.255.255.255) on the lab's switch, as an access point or a
    // router that filters broadcasts does, and passes the rest (subnet broadcasts included).
    bool DropLimitedBroadcast();
    // Counts the UDP datagrams the host sends to `port` from now on (from 0 again when called
    // again); DatagramsSentTo reads the count (-1 when unknown).
    bool CountDatagramsTo(int host, int port);
    long DatagramsSentTo(int host) const;

    // Runs a shell command; true when it exits 0. Output goes to `output` when given.
    static bool Shell(const std::string& command, std::string* output = nullptr);
    static bool HaveCommand(const std::string& name);

private:
    std::string _ip; // full path: children are started without a PATH search
    std::string _prefix;
    std::string _switch;
    std::vector<std::string> _hosts;
    std::vector<std::string> _addresses;
    // Namespaces of switches and routers beside the first switch.
    std::vector<std::string> _infrastructure;
    std::string _problem;
    std::string _scratch;
};

} // namespace orvane::test
