/*
 * Builds a small public key infrastructure by running a shell script through openssl, and hands
 * tests the paths and the authority's text. The first call to the shared accessor does the work in
 * a new temporary folder; later calls return the same object. A wrapper with static lifetime owns
 * the folder and deletes it at normal process exit, so the paths hold for as long as tests run.
 */
#include "Support/TestCertificates.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace test_support {

namespace {

// Each server certificate: its own key, signed by `ca`, with the given subject names.
constexpr const char* script = R"(set -e
key() { openssl ecparam -name prime256v1 -genkey -noout -out "$1"; }
authority() {
  key "$1.key"
  openssl req -x509 -new -key "$1.key" -subj "/CN=$2" -days 3 -out "$1.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
}
server() { # name ca altnames
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}
authority ca "Clanktide Test Authority"
authority stranger-ca "Clanktide Stranger Authority"
server loopback ca "IP:127.0.0.1,IP:::1"
server other ca "DNS:other.invalid"
server stranger stranger-ca "IP:127.0.0.1,IP:::1"
# Expired: only `openssl ca` sets an arbitrary validity window.
key expired.key
openssl req -new -key expired.key -subj /CN=expired -out expired.csr
mkdir -p db && : > db/index.txt && echo 01 > db/serial
cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = db
database = db/index.txt
serial = db/serial
new_certs_dir = db
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = any
copy_extensions = none
x509_extensions = ext
[any]
commonName = supplied
[ext]
subjectAltName = IP:127.0.0.1,IP:::1
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
CNF
openssl ca -batch -config ca.cnf -startdate 20200101000000Z -enddate 20200102000000Z -in expired.csr -out expired.pem 2>/dev/null
)";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Made {
    TestCertificates certificates;
    // An empty folder path means nothing was created yet, so nothing is removed. The error_code
    // overload reports failures through `ignored`, as a destructor must not throw.
    ~Made()
    {
        std::error_code ignored;
        if (!certificates.folder.empty()) std::filesystem::remove_all(certificates.folder, ignored);
    }
};

} // namespace

const TestCertificates& TestCertificates::shared()
{
    // If a step in the lambda throws, `m` takes its folder with it and the static stays
    // uninitialised, so the next call starts afresh.
    static Made made = [] {
        Made m;
        std::string pattern = (std::filesystem::temp_directory_path() / "clanktide-certs-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so from here on `pattern` holds the real folder
        // name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for certificates");
        auto& c = m.certificates;
        c.folder = pattern;
        {
            // The stream is a temporary: it is flushed and closed at the semicolon, before bash
            // reads the script.
            std::ofstream(c.folder / "make.sh") << script;
        }
        const std::string command = "cd '" + c.folder.string() + "' && bash make.sh >/dev/null 2>make.log";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl failed: " + readFile(c.folder / "make.log"));
        c.authorityPem = readFile(c.folder / "ca.pem");
        auto pair = [&](const char* name) {
            // The names must match the first arguments of `server` and the expired files in the
            // script, which write name.pem and name.key.
            return Pair{c.folder / (std::string(name) + ".pem"), c.folder / (std::string(name) + ".key")};
        };
        c.loopback = pair("loopback");
        c.otherName = pair("other");
        c.expired = pair("expired");
        c.stranger = pair("stranger");
        return m;
    }();
    return made.certificates;
}

} // namespace test_support
