// What a publish sends and records, against a server in memory that can be cut after any
// step; and the parsing of addresses, manifests and ~/.netrc.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "publish/destination.h"
#include "publish/known_hosts.h"
#include "publish/manifest.h"
#include "publish/manifest_store.h"
#include "publish/netrc.h"
#include "publish/publish_lock.h"
#include "publish/publish_run.h"
#include "text/sha256.h"

namespace zorvik {
namespace {

TEST(PublishCoreTest, DestinationsAreReadOrRefusedWithAReason) {
  struct Case {
    const char* url;
    const char* result;  // DestinationUrl of the parsed address, or the start of why
  };
  const Case cases[] = {
      {"sftp://me@example.jp/var/www", "sftp://me@example.jp/var/www/"},
      {"sftp://me@example.jp:2222/~/public_html/", "sftp://me@example.jp:2222/~/public_html/"},
      {"ftps://site@127.0.0.1/~", "ftps://site@127.0.0.1/~/"},
      {"ftp://u@h", "ftp://u@h/"},
      {"sftp://me:secret@example.jp/www", "a password does not belong"},
      {"http://example.jp/", "the address must start"},
      {"sftp://me@/www", "the address has no host"},
      {"sftp://me@h:0/www", "the port must be"},
      {"sftp://me@h:99999/www", "the port must be"},
      {"sftp://me@h/a/../etc", "the folder may not hold"},
      {"sftp://me@h/a\nb", "the folder holds a control"},
      {"sftp://me@ho st/", "the host name holds"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto destination = ParseDestination(c.url, &why);
    EXPECT_EQ(destination ? DestinationUrl(*destination) : why.substr(0, std::strlen(c.result)),
              c.result)
        << c.url;
  }
  EXPECT_EQ(AddressWithoutPassword("sftp://me:s3:c@r@t@example.jp:22/www"),
            "sftp://me@example.jp:22/www");
  EXPECT_EQ(AddressWithoutPassword("ftps://me@h/a:b@c"), "ftps://me@h/a:b@c");
  std::string why;
  EXPECT_EQ(ParseDestination("sftp://me@h/~/x", &why)->folder, "x/");
  EXPECT_EQ(ParseDestination("sftp://me@h/x", &why)->folder, "/x/");
}

TEST(PublishCoreTest, ManifestsRoundTripAndHostileOnesAreRefused) {
  const std::string hash(64, 'a');
  const TManifest manifest = {{"index.html", {12, hash}},
                              {"\x93\xfa\x96\x7b/a \"b\"%.html", {0, ""}}};
  const std::string text = ManifestText(manifest);
  for (const char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << text;
  EXPECT_EQ(ParseManifest(text), manifest);
  EXPECT_EQ(ParseManifest(" { \"version\" : 1 , \"files\" : [ ] } \n"), TManifest{});
  const std::string entry = "{\"path\": \"%s\", \"size\": 1, \"sha256\": \"\"}";
  for (const std::string path :
       {"../x", "a/../../x", "/etc/passwd", "a//b", "./a", "a%00b", "a%5C..%5Cb", "", "%zz"}) {
    std::string bad = entry;
    bad.replace(bad.find("%s"), 2, path);
    EXPECT_FALSE(ParseManifest("{\"version\": 1, \"files\": [" + bad + "]}")) << path;
  }
  for (const std::string bad :
       {"", "{}", "{\"version\": 2, \"files\": []}", "{\"version\": 1, \"files\": []} x",
        "{\"version\": 1, \"files\": [{\"path\": \"a\", \"size\": -1, \"sha256\": \"\"}]}",
        "{\"version\": 1, \"files\": [{\"path\": \"a\", \"size\": 1, \"sha256\": \"XYZ\"}]}",
        "{\"version\": 1, \"files\": [{\"path\": \"a\", \"size\": 1}]}",
        "{\"version\": 1, \"files\": [{\"path\": \"a\", \"size\": 1, \"sha256\": \"\"},"
        " {\"path\": \"a\", \"size\": 1, \"sha256\": \"\"}]}"}) {
    EXPECT_FALSE(ParseManifest(bad)) << bad;
  }
}

// A large manifest goes in parts: one changed entry changes one part, and the parts hold every
// entry once. A small one stays a single text.
TEST(PublishCoreTest, ALargeManifestIsSplitSoThatOneChangeRewritesOnePart) {
  TManifest manifest;
  for (int i = 0; i < 10000; ++i) manifest["p/" + std::to_string(i) + ".html"] = {7, ""};
  const TManifestTexts texts = SplitManifest(manifest);
  ASSERT_GE(texts.parts.size(), 32u);
  std::vector<std::string> hashes;
  TManifest joined;
  for (const auto& [hash, text] : texts.parts) {
    hashes.push_back(hash);
    EXPECT_EQ(Sha256Hex(text), hash);
    EXPECT_LT(text.size(), 64000u);
    const std::optional<TManifest> part = ParseManifest(text);
    ASSERT_TRUE(part);
    for (const auto& entry : *part) EXPECT_TRUE(joined.insert(entry).second);
  }
  EXPECT_EQ(joined, manifest);
  EXPECT_EQ(ParseManifestIndex(texts.index), hashes);
  EXPECT_FALSE(ParseManifest(texts.index));

  manifest["p/77.html"].sha256 = std::string(64, 'b');
  const TManifestTexts changed = SplitManifest(manifest);
  ASSERT_EQ(changed.parts.size(), texts.parts.size());
  int differ = 0;
  for (std::size_t i = 0; i < texts.parts.size(); ++i) differ += texts.parts[i] != changed.parts[i];
  EXPECT_EQ(differ, 1);

  manifest.erase(std::next(manifest.begin(), 400), manifest.end());
  EXPECT_TRUE(SplitManifest(manifest).parts.empty());
  EXPECT_EQ(ParseManifest(SplitManifest(manifest).index), manifest);
  for (const std::string bad :
       {"{\"version\": 2, \"parts\": [\"\"]}", "{\"version\": 2, \"parts\": [\"../x\"]}",
        "{\"version\": 1, \"parts\": []}"}) {
    EXPECT_FALSE(ParseManifestIndex(bad)) << bad;
  }
}

TEST(PublishCoreTest, KnownHostsLinesStayWholeAndRevokedKeysAreFound) {
  const std::string path = ::testing::TempDir() + "zorvik-known_hosts";
  std::filesystem::remove(path);
  EXPECT_EQ(AppendKnownHost(path, "a.example ssh-ed25519 AAAA1"), "");
  std::ofstream(path, std::ios::app) << "b.example ssh-ed25519 AAAA2";  // no line end
  EXPECT_EQ(AppendKnownHost(path, "c.example ssh-ed25519 AAAA3\n"), "");
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "a.example ssh-ed25519 AAAA1\nb.example ssh-ed25519 AAAA2\n"
            "c.example ssh-ed25519 AAAA3\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));

  std::ofstream(path, std::ios::app) << "@revoked *.example ssh-ed25519 AAAA9\n";
  EXPECT_TRUE(IsRevokedKey(path, "AAAA9"));
  EXPECT_FALSE(IsRevokedKey(path, "AAAA1"));  // known, not revoked
  std::filesystem::remove(path);
  std::filesystem::create_symlink("/dev/null", path);
  EXPECT_NE(AppendKnownHost(path, "d.example ssh-ed25519 AAAA4"), "");
  std::filesystem::remove(path);
}

TEST(PublishCoreTest, NetrcGivesThePasswordOfTheMatchingEntry) {
  const std::string path = ::testing::TempDir() + "zorvik-netrc";
  std::ofstream(path) << "machine other login site password no\n"
                         "macdef init\nmachine ftp.example.jp login site password macro\n\n"
                         "machine ftp.example.jp\n  login site\n  password s3cret\n"
                         "default login anon password guest\n";
  EXPECT_EQ(NetrcPassword(path, "ftp.example.jp", "site"), "s3cret");
  EXPECT_EQ(NetrcPassword(path, "elsewhere", "anon"), "guest");
  EXPECT_EQ(NetrcPassword(path, "elsewhere", "site"), std::nullopt);
  EXPECT_EQ(NetrcPassword(path + "-missing", "ftp.example.jp", "site"), std::nullopt);
  std::filesystem::remove(path);
}

// A server in memory whose every step (a read, a temporary written, a rename, a removal) can
// be made to fail, as when the connection is cut there.
class TMemoryRemote : public TRemote {
 public:
  std::map<std::string, std::string> files;
  int steps_left = 1 << 30;
  int fetches = 0;
  int puts = 0;

  TFetched Fetch(const std::string& path, std::string& bytes, std::string* err) override {
    if (!Step(err)) return TFetched::kFailed;
    ++fetches;
    const auto it = files.find(path);
    if (it == files.end()) return TFetched::kMissing;
    bytes = it->second;
    return TFetched::kFound;
  }
  bool Put(const std::string& path, std::string_view bytes, const std::string& temporary,
           std::string* err) override {
    if (!Step(err)) return false;
    ++puts;
    files[temporary] = bytes.substr(0, bytes.size() / 2);  // cut while it was written
    if (!Step(err)) return false;
    files[temporary] = bytes;
    if (!Step(err)) return false;
    files[path] = std::move(files[temporary]);
    files.erase(temporary);
    return true;
  }
  bool Remove(const std::string& path, std::string* err) override {
    if (!Step(err)) return false;
    files.erase(path);
    return true;
  }
  TMade MakeFolderNew(const std::string& path, std::string* err) override {
    if (!Step(err)) return TMade::kFailed;
    return folders.insert(path).second ? TMade::kMade : TMade::kExists;
  }
  bool RemoveFolder(const std::string& path, std::string* err) override {
    if (!Step(err)) return false;
    folders.erase(path);
    return true;
  }
  std::set<std::string> folders;

 private:
  bool Step(std::string* err) {
    if (steps_left-- > 0) return true;
    *err = "connection lost";
    return false;
  }
};

class PublishRunTest : public ::testing::Test {
 protected:
  PublishRunTest() {
    // One folder per test process: ctest runs the tests of this suite side by side.
    root_ = ::testing::TempDir() + "zorvik-publish-run-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "img");
  }
  ~PublishRunTest() override { std::filesystem::remove_all(root_); }

  void Site(const std::map<std::string, std::string>& files) {
    files_.clear();
    for (const auto& [relative, bytes] : files) {
      std::ofstream(root_ + relative, std::ios::binary) << bytes;
      files_.push_back({relative, root_ + relative});
    }
  }
  TPublishOutcome Run(TRemote& remote, bool remove_gone = false, bool dry_run = false,
                      const std::string& cache = "") {
    TPublishListener listener;
    return Publish(remote, files_,
                   {.dry_run = dry_run, .remove_gone = remove_gone, .manifest_cache = cache},
                   listener, &error_);
  }

  std::string root_;
  std::string error_;  // the last failed run's
  std::vector<TSiteFile> files_;
};

TEST_F(PublishRunTest, SendsWhatChangedPagesLastAndRemovesOnlyItsOwnFiles) {
  TMemoryRemote remote;
  remote.files["hand-made.txt"] = "not Zorvik's";
  Site({{"index.html", "top"}, {"img/a.png", "A"}, {"news.html", "news"}});
  TPublishOutcome outcome = Run(remote);
  EXPECT_EQ(outcome.sent, 3u);
  EXPECT_EQ(files_[outcome.plan.send.front()].relative, "img/a.png");  // before the pages
  EXPECT_EQ(Run(remote).sent, 0u);
  EXPECT_EQ(Run(remote).plan.same, 3u);

  Site({{"index.html", "top, changed"}, {"img/a.png", "A"}});
  outcome = Run(remote, true, true);  // a dry run changes nothing
  EXPECT_EQ(outcome.plan.send.size(), 1u);
  EXPECT_EQ(outcome.plan.remove, std::vector<std::string>{"news.html"});
  EXPECT_EQ(remote.files["index.html"], "top");
  outcome = Run(remote, true);
  EXPECT_EQ(outcome.sent, 1u);
  EXPECT_EQ(outcome.removed, 1u);
  EXPECT_EQ(remote.files.count("news.html"), 0u);
  EXPECT_EQ(remote.files["hand-made.txt"], "not Zorvik's");
  EXPECT_EQ(remote.files["index.html"], "top, changed");
  const TManifest manifest = *ParseManifest(remote.files[std::string(kManifestName)]);
  EXPECT_EQ(manifest.at("index.html").sha256, Sha256Hex("top, changed"));
  EXPECT_EQ(manifest.size(), 2u);

  // A dot path in the manifest is not one Zorvik sent: --delete leaves it.
  TManifest planted = manifest;
  planted[".htaccess"] = {1, Sha256Hex("x")};
  planted["img/.keep"] = {1, Sha256Hex("x")};
  remote.files[std::string(kManifestName)] = ManifestText(planted);
  remote.files[".htaccess"] = "x";
  EXPECT_TRUE(Run(remote, true).plan.remove.empty());
  EXPECT_EQ(remote.files[".htaccess"], "x");

  remote.files[std::string(kManifestName)] = "{not json";
  outcome = Run(remote);
  EXPECT_EQ(outcome.end, TPublishEnd::kFailed);
  EXPECT_NE(error_.find("remove it to send every file again"), std::string::npos);
  EXPECT_FALSE(outcome.rerun_finishes);  // running again would not help
}

// Cut after every step in turn: the visible files are always old or new, whole, and the next
// run finishes the job, removals and new files included.
TEST_F(PublishRunTest, ARunCutAnywhereLeavesWholeFilesAndTheNextRunFinishes) {
  const std::map<std::string, std::string> old_site = {
      {"index.html", "old top"}, {"gone.html", "old gone"}, {"img/a.png", "old A"}};
  const std::map<std::string, std::string> new_site = {{"index.html", "new top"},
                                                       {"img/a.png", "old A"},
                                                       {"img/b.png", "new B"},
                                                       {"more.html", "new more"}};
  for (int cut = 0;; ++cut) {
    TMemoryRemote remote;
    Site(old_site);
    ASSERT_EQ(Run(remote, false, false, root_ + "cache/").end, TPublishEnd::kDone);
    Site(new_site);
    remote.steps_left = cut;
    const bool finished = Run(remote, true, false, root_ + "cache/").end == TPublishEnd::kDone;
    for (const auto& [path, bytes] : remote.files) {
      if (path.ends_with(".zorvik-upload") || path.starts_with(".zorvik-publish")) continue;
      const auto was = old_site.find(path);
      const auto is = new_site.find(path);
      EXPECT_TRUE((was != old_site.end() && was->second == bytes) ||
                  (is != new_site.end() && is->second == bytes))
          << "cut " << cut << ": " << path << " holds " << bytes;
    }
    remote.steps_left = 1 << 30;
    const TPublishOutcome rerun = Run(remote, true, false, root_ + "cache/");
    ASSERT_EQ(rerun.end, TPublishEnd::kDone) << "cut " << cut;
    for (const auto& [path, bytes] : new_site) EXPECT_EQ(remote.files[path], bytes) << cut;
    EXPECT_EQ(remote.files.count("gone.html"), 0u) << "cut " << cut;
    EXPECT_EQ(Run(remote).sent, 0u) << "cut " << cut;
    if (finished) break;
  }
}

// A change withdrawn after a cut run (a photo published by mistake, put back) is sent back
// by the next run, wherever the cut fell: the server never keeps what the site no longer has.
TEST_F(PublishRunTest, AChangeWithdrawnAfterACutRunIsUndone) {
  const std::map<std::string, std::string> site = {{"index.html", "top"}, {"img/a.png", "old"}};
  for (int cut = 0;; ++cut) {
    TMemoryRemote remote;
    Site(site);
    ASSERT_EQ(Run(remote).end, TPublishEnd::kDone);
    Site({{"index.html", "top"}, {"img/a.png", "by mistake"}});
    remote.steps_left = cut;
    const bool finished = Run(remote).end == TPublishEnd::kDone;
    remote.steps_left = 1 << 30;
    Site(site);
    ASSERT_EQ(Run(remote).end, TPublishEnd::kDone) << "cut " << cut;
    EXPECT_EQ(remote.files["img/a.png"], "old") << "cut " << cut;
    if (finished) break;
  }
}

// One run at a time: a lock another run holds refuses the run with who holds it and how to
// free it; a lock left by a run that is over is taken over; a run gives its lock back.
TEST_F(PublishRunTest, OneRunAtATimeAndALeftLockIsTakenOver) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const pid_t running = ::fork();  // a run of this machine that is still under way
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::int64_t now = std::time(nullptr);
  const struct {
    const char* name;
    std::string note;  // at the lock; "" for a lock folder without its note
    bool taken;
  } cases[] = {
      {"running here", LockNote(host, running, now), false},
      {"running elsewhere", LockNote("elsewhere.example", 4242, now - 600), false},
      {"its process gone", LockNote(host, gone, now), true},
      {"over an hour old", LockNote("elsewhere.example", 4242, now - 2 * 3600), true},
      {"cut before its note", "", true},
  };
  Site({{"index.html", "top"}});
  for (const auto& c : cases) {
    TMemoryRemote remote;
    remote.folders.insert(std::string(kLockName));
    if (!c.note.empty()) remote.files[std::string(kLockName) + "/owner"] = c.note;
    const TPublishOutcome outcome = Run(remote);
    EXPECT_EQ(outcome.end == TPublishEnd::kDone, c.taken) << c.name << ": " << error_;
    if (!c.taken) {
      EXPECT_NE(error_.find("another publish to this destination has been under way since"),
                std::string::npos)
          << error_;
      EXPECT_NE(error_.find("remove the folder .zorvik-publish.lock"), std::string::npos);
      EXPECT_EQ(remote.files.count("index.html"), 0u) << c.name;
    } else {
      EXPECT_TRUE(remote.folders.empty()) << c.name;  // given back
    }
  }
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
}

// A site of more than a few hundred files: the manifest is kept in parts, a run reads only the
// list when this machine holds the parts, and a small change writes one part and the list.
TEST_F(PublishRunTest, ALargeManifestIsReadFromCopiesAndAChangeWritesOnePart) {
  std::map<std::string, std::string> site;
  for (int i = 0; i < 1200; ++i) site["img/" + std::to_string(i) + ".png"] = std::to_string(i);
  Site(site);
  const std::string cache = root_ + "cache/";
  TMemoryRemote remote;
  ASSERT_EQ(Run(remote, false, false, cache).sent, 1200u);
  const auto parts = [&remote] {
    int count = 0;
    for (const auto& [path, bytes] : remote.files) count += path.starts_with(".zorvik-publish/");
    return count;
  };
  const int part_count = parts();
  EXPECT_GE(part_count, 4);

  remote.fetches = 0;
  EXPECT_EQ(Run(remote, false, false, cache).plan.same, 1200u);
  EXPECT_EQ(remote.fetches, 1);  // the list only

  site["img/7.png"] = "changed";
  Site(site);
  remote.puts = 0;
  EXPECT_EQ(Run(remote, false, false, cache).sent, 1u);
  EXPECT_EQ(remote.puts, 6);       // the lock, the file; its part and the list, before and after
  EXPECT_EQ(parts(), part_count);  // the part replaced is gone

  // Another machine, or a copy damaged: the parts come from the server.
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache);
  remote.fetches = 0;
  EXPECT_EQ(Run(remote, false, false, cache).plan.same, 1200u);
  EXPECT_EQ(remote.fetches, 1 + part_count);
  for (const auto& entry : std::filesystem::directory_iterator(cache))
    std::ofstream(entry.path()) << "{\"version\": 1, \"files\": []}";
  remote.fetches = 0;
  EXPECT_EQ(Run(remote, false, false, cache).plan.same, 1200u);
  EXPECT_EQ(remote.fetches, 1 + part_count);

  // A part the list names that is not on the server, nor here (another run at once took it
  // away): its files are sent again, none is removed, and the next run finds all in order.
  std::filesystem::remove_all(cache);
  std::size_t in_part = 0;
  for (auto it = remote.files.begin(); it != remote.files.end(); ++it) {
    if (it->first.starts_with(".zorvik-publish/")) {
      in_part = ParseManifest(it->second)->size();
      remote.files.erase(it);
      break;
    }
  }
  const TPublishOutcome outcome = Run(remote, true, false, cache);
  EXPECT_EQ(outcome.end, TPublishEnd::kDone) << error_;
  EXPECT_EQ(outcome.sent, in_part);
  EXPECT_TRUE(outcome.plan.remove.empty());
  EXPECT_EQ(Run(remote, true, false, cache).plan.same, 1200u);
}

}  // namespace
}  // namespace zorvik
