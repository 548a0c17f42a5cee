// zorvik publish against real servers on 127.0.0.1: OpenSSH's sshd for SFTP and pure-ftpd for
// FTPS, each made by the test in its own folder, with keys and a password made for it.
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "cli/cli_fixture.h"
#include "support/deep_folder.h"
#include "support/publish_servers.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using testing::Slurp;

class PublishTest : public testing::CliTest {
 protected:
  PublishTest() : CliTest("zorvik-publish-") {
    fs::copy(fs::path(ZORVIK_SOURCE_DIR) / "examples/site", dir_ / "site",
             fs::copy_options::recursive);
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "server");
    ::setenv("HOME", Path("home").c_str(), 1);
  }

  // The files under folder (dot files too), with their bytes.
  static std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path().string());
    }
    return files;
  }
  // The --to option for the server, its folder www/ in the test's own.
  std::string SftpTo(const testing::TSshServer& server) {
    return "--to=sftp://" + server.User() + "@127.0.0.1:" + std::to_string(server.Port()) +
           Path("www");
  }
  // The lines "sent …" and "removed …" of a run.
  static std::string Sent(const testing::ProcessResult& run) { return run.out; }
  void NoPlantedLinkIsFollowed(const std::string& server,
                               const std::function<testing::ProcessResult(bool)>& publish);
};

TEST_F(PublishTest, OverSftpOnlyWhatChangedIsSentAndOnlyZorviksFilesAreRemoved) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string remote = Path("www");
  const std::string to = SftpTo(server);
  const std::string group = Path("site/site.gro");

  // An unknown host key: refused with its fingerprint, also for a fingerprint that is not it.
  auto run = Zorvik({"publish", to, group});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--accept-host-key " + server.Fingerprint()), std::string::npos)
      << run.err;
  run = Zorvik({"publish", to, "--accept-host-key", "SHA256:AAAA", group});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(remote));

  run = Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Sent(run), "sent style/site.css\nsent about.html\nsent index.html\nsent news.html\n");
  EXPECT_EQ(Files(remote)["index.html"], Slurp(Path("site/public/index.html")));
  EXPECT_NE(Slurp(Path("home/.ssh/known_hosts")).find("[127.0.0.1]:"), std::string::npos);

  run = Zorvik({"publish", to, group});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Sent(run), "");
  EXPECT_NE(run.err.find("0 files sent, 0 removed, 4 the same"), std::string::npos) << run.err;

  Write("site/public/style/site.css", "body { color: black; }\n");
  run = Zorvik({"publish", to, "--dry-run", group});
  EXPECT_EQ(Sent(run), "would send style/site.css\n");
  EXPECT_NE(Files(remote)["style/site.css"], Read("site/public/style/site.css"));
  run = Zorvik({"publish", to, group});
  EXPECT_EQ(Sent(run), "sent style/site.css\n");
  EXPECT_EQ(Files(remote)["style/site.css"], Read("site/public/style/site.css"));

  // news goes from the group: --delete removes its page, never a file Zorvik did not send.
  std::ofstream(Path("www/hand-made.html")) << "mine";
  std::string entries = Read("site/site.gro");
  entries.erase(entries.find("{$GRODataFolder}pages/news.dat"));
  std::ofstream(Path("site/site.gro"), std::ios::binary) << entries;
  fs::remove(Path("site/public/news.html"));
  run = Zorvik({"publish", to, "--delete", group});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Sent(run), "removed news.html\n");
  EXPECT_FALSE(fs::exists(Path("www/news.html")));
  EXPECT_TRUE(fs::exists(Path("www/hand-made.html")));

  // The destination kept beside the group, as the workbench keeps it.
  std::ofstream(Path("site/site.gro.publish")) << to.substr(5).insert(0, "to = ") << "\n";
  EXPECT_EQ(Zorvik({"publish", group}).status, 0);

  // A changed host key is refused, whatever fingerprint is given.
  server.Kill();
  server.NewHostKey();
  ASSERT_TRUE(server.Start());
  const auto before = Files(remote);
  Write("site/public/style/site.css", "body { color: red; }\n");
  run = Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("has CHANGED"), std::string::npos) << run.err;
  EXPECT_EQ(Files(remote), before);
}

// A site whose pages and style sheet lie in public/: its contents go to the destination's root,
// the style sheet too though the preview reads it, and nothing else: no page source, template,
// editor backup or group file.
TEST_F(PublishTest, TheWebRootGoesToTheDestinationsRootWithEveryFileThePagesLink) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  fs::create_directories(Path("new/pages"));
  fs::create_directories(Path("new/public/style"));
  Write("new/public/style/site.css", "h1 { color: navy; }");
  Write("new/public/style/site.css~", "an editor's backup");
  Write("new/public/index.html.bak", "an editor's backup");
  Write("new/pages/page.tmpl",
        "<html><head><link rel=\"stylesheet\" href=\"style/site.css\"></head>"
        "<body>{$Title}</body></html>");
  Write("new/pages/index.dat",
        "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../public/index.html\n"
        "@PreviewCSS {$DataFolder}../public/style/site.css\n$Title 表紙");
  Write("new/site.gro", "{$GRODataFolder}pages/index.dat");
  const auto run = Zorvik(
      {"publish", SftpTo(server), "--accept-host-key", server.Fingerprint(), Path("new/site.gro")});
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> sent;
  for (const auto& [path, bytes] : Files(Path("www"))) sent.insert(path);
  EXPECT_EQ(sent, (std::set<std::string>{".zorvik-publish.json", "index.html", "style/site.css"}));
}

// What a page links outside the site's folder stays home, a link the system cannot look at
// stops nothing, and a listing of the site that fails half-way sends and removes nothing.
TEST_F(PublishTest, OnlyTheSiteIsSentAndAFailedListingRemovesNothing) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  for (const char* folder : {"projects/private", "projects/site/pages", "projects/site/public"})
    fs::create_directories(Path(folder));
  Write("projects/private/secrets.txt", "the user's own");
  Write("projects/site/public/extra.txt", "a file of the site that no page links");
  Write("projects/site/pages/t.tmpl", "<html><body>{$Body}</body></html>");
  Write("projects/site/pages/index.dat",
        "@Template {$DataFolder}t.tmpl\n@WriteFile {$DataFolder}../public/index.html\n"
        "$Body <img src=\"../../private/secrets.txt\"><a href=\"" +
            std::string(300, 'a') + "/x.html\">x</a>");
  Write("projects/site/site.gro", "{$GRODataFolder}pages/index.dat");
  const std::string group = Path("projects/site/site.gro");
  auto run = Zorvik({"publish", SftpTo(server), "--accept-host-key", server.Fingerprint(), group});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto published = Files(Path("www"));
  std::set<std::string> sent;
  for (const auto& [path, bytes] : published) sent.insert(path);
  EXPECT_EQ(sent, (std::set<std::string>{".zorvik-publish.json", "extra.txt", "index.html"}));

  testing::MakeTooDeepFolder(Path("projects/site/public/deep"));
  Write("projects/site/public/extra.txt", "changed");
  run = Zorvik({"publish", SftpTo(server), "--delete", group});
  testing::RemoveDeepFolder(Path("projects/site/public/deep"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("File name too long; nothing was sent\n"), std::string::npos) << run.err;
  EXPECT_EQ(Files(Path("www")), published);
}

// The whole way with a starter site: a page added with new --page, then publish: the server's
// root holds the pages and the style sheet, nothing of the sources.
TEST_F(PublishTest, AStarterSiteWithAnAddedPageIsPublishedAtTheDestinationsRoot) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(Zorvik({"new", Path("mysite")}).status, 0);
  auto run = Zorvik({"new", "--page", Path("mysite/pages/news.dat")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Read("mysite/site.gro").find("{$GRODataFolder}pages/news.dat\r\n"), std::string::npos);
  run = Zorvik({"publish", SftpTo(server), "--accept-host-key", server.Fingerprint(),
                Path("mysite/site.gro")});
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> sent;
  for (const auto& [path, bytes] : Files(Path("www"))) sent.insert(path);
  EXPECT_EQ(sent, (std::set<std::string>{".zorvik-publish.json", "article.html", "index.html",
                                         "news.html", "style/site.css"}));
  EXPECT_EQ(Slurp(Path("www/news.html")), Read("mysite/public/news.html"));
}

// Hundreds of files are under way at once: each arrives whole, the lines keep the plan's order,
// and a file refused among them fails alone, the others recorded, so the rerun sends it alone.
TEST_F(PublishTest, OverSftpManyFilesUnderWayAtOnceArriveWholeAndInOrder) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  fs::create_directories(Path("many/pages"));
  fs::create_directories(Path("many/public/style"));
  Write("many/public/style/site.css", "h1 { color: navy; }");
  std::string group;
  std::string expected = "sent style/site.css\n";
  for (int i = 0; i < 600; ++i) {
    const std::string name = "p" + std::to_string(1000 + i);
    const std::string page = "d" + std::to_string(i / 200) + "/" + name + ".html";
    // One page larger than a write request, one larger than the writes under way at once,
    // one empty.
    const std::string body = i == 5   ? std::string(100000, 'x')
                             : i == 7 ? std::string(3000000, 'y')
                             : i == 6 ? ""
                                      : name;
    Write("many/pages/" + name + ".dat",
          "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../public/" + page +
              "\n$Title " + body + "\n");
    group += "{$GRODataFolder}pages/" + name + ".dat\n";
    expected += "sent " + page + "\n";
  }
  Write("many/site.gro", group);
  Write("many/pages/page.tmpl", "<link rel=\"stylesheet\" href=\"../style/site.css\">{$Title}");
  const auto publish = [&] {
    return Zorvik({"publish", SftpTo(server), "--accept-host-key", server.Fingerprint(),
                   Path("many/site.gro")});
  };
  auto run = publish();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Sent(run), expected);
  auto local = Files(Path("many/public"));
  auto remote = Files(Path("www"));
  std::erase_if(remote, [](const auto& file) { return file.first.starts_with(".zorvik-"); });
  EXPECT_EQ(remote, local);

  // A link planted in place of a page in the middle: the pages before it are replaced, each
  // page is old or new, whole, and the rerun sends the rest, none of those sent already.
  fs::create_directories(Path("outside"));
  Write("outside/victim.txt", "the user's own");
  fs::remove(Path("www/d1/p1300.html"));
  fs::create_symlink(Path("outside/victim.txt"), Path("www/d1/p1300.html"));
  Write("many/pages/page.tmpl", "<link rel=\"stylesheet\" href=\"../style/site.css\">{$Title}!");
  const auto before = local;
  run = publish();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot send d1/p1300.html: refusing to write"), std::string::npos)
      << run.err;
  EXPECT_EQ(Read("outside/victim.txt"), "the user's own");
  EXPECT_EQ(run.out.find("d1/p1300.html"), std::string::npos);
  local = Files(Path("many/public"));
  remote = Files(Path("www"));
  for (const auto& [path, bytes] : local) {
    if (path == "d1/p1300.html" || path == "style/site.css") continue;
    EXPECT_TRUE(remote[path] == bytes ||
                (path > "d1/p1300.html" && remote[path] == before.at(path)))
        << path;
    EXPECT_EQ(run.out.find(path) != std::string::npos, remote[path] == bytes) << path;
  }
  const std::string sent_first = run.out;
  fs::remove(Path("www/d1/p1300.html"));
  run = publish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sent d1/p1300.html\n"), std::string::npos);
  local.erase("style/site.css");
  for (const auto& [path, bytes] : local) {
    EXPECT_NE(sent_first.find(path) == std::string::npos, run.out.find(path) == std::string::npos)
        << path;
  }
  remote = Files(Path("www"));
  std::erase_if(remote, [](const auto& file) { return file.first.starts_with(".zorvik-"); });
  EXPECT_EQ(remote, Files(Path("many/public")));
}

TEST_F(PublishTest, AServerKilledMidRunLeavesNoTornFileAndTheRerunFinishes) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string remote = Path("www");
  const std::string to = SftpTo(server);
  const std::string group = Path("site/site.gro");
  // Files large enough that the run is still under way when the server dies.
  fs::create_directories(Path("site/public/img"));
  constexpr int kFiles = 120;
  const auto fill = [&](char c) {
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(Path("site/public/img/" + std::to_string(i) + ".bin"))
          << std::string(256 << 10, c);
  };
  fill('o');
  ASSERT_EQ(Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group}).status, 0);
  const std::string old_bytes(256 << 10, 'o');
  const std::string new_bytes(256 << 10, 'n');
  fill('n');

  testing::TBackground publish;
  publish.Start({ZORVIK_BINARY, "publish", to, group}, Path("publish.log"));
  // Each file is renamed into place whole: its first byte tells which one it is.
  const auto first_byte = [&](int i) {
    char c = 0;
    std::ifstream(Path("www/img/" + std::to_string(i) + ".bin")).get(c);
    return c;
  };
  for (int arrived = 0, waited = 0; arrived < 3 && waited < 20000; ++waited) {
    arrived = 0;
    for (int i = 0; i < kFiles; ++i) arrived += first_byte(i) == 'n';
  }
  server.Kill();
  EXPECT_EQ(publish.Wait(), 1);
  EXPECT_NE(Slurp(Path("publish.log")).find("run again to finish"), std::string::npos);
  int arrived = 0;
  for (const auto& [path, bytes] : Files(remote)) {
    if (path.ends_with(".zorvik-upload") || !path.starts_with("img/")) continue;
    EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes) << path << " is torn";
    arrived += bytes == new_bytes;
  }
  EXPECT_GT(arrived, 0);
  EXPECT_LT(arrived, kFiles) << "the run ended before the server was killed";

  ASSERT_TRUE(server.Start());
  const auto rerun = Zorvik({"publish", to, group});
  EXPECT_EQ(rerun.status, 0) << rerun.err;
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(Slurp(Path("www/img/" + std::to_string(i) + ".bin")), new_bytes) << i;
  EXPECT_EQ(Zorvik({"publish", to, group}).out, "");
}

// Someone who may write in the destination plants links where publish writes or removes: at
// the temporary name, at the file, in place of a folder. Nothing outside the destination moves.
// server: the folder that holds www/ (the destination) and outside/; publish runs a publish.
void PublishTest::NoPlantedLinkIsFollowed(
    const std::string& server, const std::function<testing::ProcessResult(bool)>& publish) {
  ASSERT_EQ(publish(false).status, 0);
  fs::create_directories(server + "/outside");
  std::ofstream(server + "/outside/victim.txt") << "the user's own\n";
  std::ofstream(server + "/outside/site.css") << "the user's own\n";
  const auto outside = Files(server + "/outside");
  const std::string www = server + "/www";
  struct TCase {
    const char* name;
    std::function<void()> plant;
    int status;
    const char* said;
  };
  const TCase cases[] = {
      {"a link at the temporary name is removed, never written through",
       [&] {
         fs::create_symlink("../../outside/victim.txt", www + "/style/.site.css.zorvik-upload");
       },
       0, ""},
      {"a link at the manifest's temporary name",
       [&] {
         fs::create_symlink("../outside/victim.txt", www + "/..zorvik-publish.json.zorvik-upload");
       },
       0, ""},
      {"a link in place of the file",
       [&] {
         fs::remove(www + "/style/site.css");
         fs::create_symlink("../../outside/victim.txt", www + "/style/site.css");
       },
       1, "a link"},
      {"a link in place of a folder",
       [&] {
         fs::rename(www + "/style", server + "/www-style");
         fs::create_symlink("../outside", www + "/style");
       },
       1, "a link"},
  };
  int round = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    Write("site/public/style/site.css", "p { margin: " + std::to_string(++round) + "px; }\n");
    const auto run = publish(false);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(Files(server + "/outside"), outside);
    if (c.status == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(www + "/style/site.css")));
      EXPECT_EQ(Slurp(www + "/style/site.css"), Read("site/public/style/site.css"));
    }
    // The destination made whole again for the next case.
    if (fs::is_symlink(www + "/style")) {
      fs::remove(www + "/style");
      fs::rename(server + "/www-style", www + "/style");
    }
    if (fs::is_symlink(www + "/style/site.css")) fs::remove(www + "/style/site.css");
  }

  // --delete never goes through a folder link: the style sheet gone from the site stays outside.
  fs::rename(www + "/style", server + "/www-style");
  fs::create_symlink("../outside", www + "/style");
  fs::remove(Path("site/public/style/site.css"));
  const auto run = publish(true);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("a link"), std::string::npos) << run.err;
  EXPECT_EQ(Files(server + "/outside"), outside);
}

// Another user of the server exchanges a folder of the destination with a link to a folder of
// theirs, again and again while publish runs: nothing is written or removed in their folder,
// and a run that met the swap fails, naming it.
TEST_F(PublishTest, OverSftpAFolderSwappedForALinkMidRunIsNeverFollowed) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string to = SftpTo(server);
  const std::string group = Path("site/site.gro");
  constexpr int kFiles = 600;
  fs::create_directories(Path("site/public/img"));
  fs::create_directories(Path("other"));
  const auto fill = [&](const std::string& what) {
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(Path("site/public/img/" + std::to_string(i) + ".bin")) << what << i;
  };
  fill("first ");
  for (int i = 0; i < kFiles; ++i)
    std::ofstream(Path("other/" + std::to_string(i) + ".bin")) << "theirs " << i;
  ASSERT_EQ(Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group}).status, 0);
  const auto theirs = Files(Path("other"));
  fs::create_directory_symlink(Path("other"), Path("www/img-link"));
  const std::string img = Path("www/img"), link = Path("www/img-link");
  if (::renameat2(AT_FDCWD, img.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
    GTEST_SKIP() << "this file system cannot exchange two names";
  ::renameat2(AT_FDCWD, img.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);

  const auto with_swapping = [&](const std::vector<std::string>& args) {
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop) {
        ::renameat2(AT_FDCWD, img.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    const auto run = Zorvik(args);
    stop = true;
    swapper.join();
    if (fs::is_symlink(img))
      ::renameat2(AT_FDCWD, img.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    return run;
  };
  fill("second ");
  // Their folder after a run: none of their files gone, and no temporary file of ours. (A
  // file whose rename was under way as the swap came may still replace one of theirs: SFTP
  // names every file by a path, so that last step cannot be made safe, only found and said.)
  const auto gone_or_planted = [&] {
    std::string found;
    const auto now = Files(Path("other"));
    for (const auto& [name, bytes] : theirs) {
      if (!now.contains(name)) found += "gone: " + name + " ";
    }
    for (const auto& [name, bytes] : now) {
      if (!theirs.contains(name)) found += "planted: " + name + " (" + bytes + ") ";
    }
    return found;
  };
  auto run = with_swapping({"publish", to, group});
  EXPECT_EQ(gone_or_planted(), "") << run.err;
  EXPECT_TRUE(run.status == 0 || run.err.find("link") != std::string::npos) << run.err;

  for (int i = 0; i < 100; ++i) fs::remove(Path("site/public/img/" + std::to_string(i) + ".bin"));
  run = with_swapping({"publish", to, "--delete", group});
  EXPECT_EQ(gone_or_planted(), "") << run.err;
  EXPECT_TRUE(run.status == 0 || run.err.find("link") != std::string::npos) << run.err;
  // Unswapped, the runs finish the job.
  run = Zorvik({"publish", to, "--delete", group});
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t visible = 0;
  for (const auto& [name, bytes] : Files(Path("www/img"))) visible += !name.starts_with('.');
  EXPECT_EQ(visible, static_cast<std::size_t>(kFiles - 100));
}

// Two publishes at once to one destination (two copies of a site, one changed): one waits its
// turn or is refused with who holds the destination, and the manifest they leave is read by
// every later run.
TEST_F(PublishTest, TwoPublishesAtOnceLeaveAManifestEveryRunReads) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string to = SftpTo(server);
  fs::create_directories(Path("site/public/img"));
  for (int i = 0; i < 1500; ++i)
    std::ofstream(Path("site/public/img/" + std::to_string(i) + ".bin")) << i;
  ASSERT_EQ(
      Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), Path("site/site.gro")})
          .status,
      0);
  fs::copy(Path("site"), Path("copy"), fs::copy_options::recursive);
  for (int i = 0; i < 1500; i += 3)
    std::ofstream(Path("copy/public/img/" + std::to_string(i) + ".bin")) << "changed " << i;
  testing::TBackground first, second;
  first.Start({ZORVIK_BINARY, "publish", to, "--delete", Path("site/site.gro")}, Path("1.log"));
  second.Start({ZORVIK_BINARY, "publish", to, "--delete", Path("copy/site.gro")}, Path("2.log"));
  for (const auto& [run, log] : {std::pair{&first, "1.log"}, std::pair{&second, "2.log"}}) {
    const int status = run->Wait();
    const std::string said = Slurp(Path(log));
    EXPECT_TRUE(status == 0 || said.find("another publish to this destination has been under "
                                         "way since") != std::string::npos)
        << said;
  }
  const auto run = Zorvik({"publish", to, Path("copy/site.gro")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Zorvik({"publish", to, Path("copy/site.gro")}).out, "");
  EXPECT_FALSE(fs::exists(Path("www/.zorvik-publish.lock")));
}

// A FIFO planted where the manifest or one of its parts stands: the run says so and ends,
// never waiting for a writer that does not come.
TEST_F(PublishTest, OverSftpAFifoPlantedForTheManifestEndsTheRun) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string to = SftpTo(server);
  ASSERT_EQ(
      Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), Path("site/site.gro")})
          .status,
      0);
  fs::remove(Path("www/.zorvik-publish.json"));
  ASSERT_EQ(::mkfifo(Path("www/.zorvik-publish.json").c_str(), 0644), 0);
  testing::TBackground publish;
  publish.Start({ZORVIK_BINARY, "publish", to, Path("site/site.gro")}, Path("fifo.log"));
  int status = -1;
  for (int waited = 0; waited < 300; ++waited) {
    int raw = 0;
    if (::waitpid(publish.Pid(), &raw, WNOHANG) == publish.Pid()) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 1) << "still waiting after 30 s";
  const std::string said = Slurp(Path("fifo.log"));
  EXPECT_NE(said.find("refusing to read"), std::string::npos) << said;
  EXPECT_EQ(said.find("run again to finish"), std::string::npos) << said;
}

TEST_F(PublishTest, OverSftpALinkPlantedOnTheServerIsNeverFollowed) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string to = SftpTo(server);
  const std::string group = Path("site/site.gro");
  NoPlantedLinkIsFollowed(dir_.string(), [&](bool remove) {
    std::vector<std::string> args = {"publish", to, "--accept-host-key", server.Fingerprint()};
    if (remove) args.push_back("--delete");
    args.push_back(group);
    return Zorvik(args);
  });
}

TEST_F(PublishTest, OverFtpsALinkPlantedOnTheServerIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "pure-ftpd's virtual users need root";
  if (!fs::exists("/usr/sbin/pure-ftpd")) GTEST_SKIP() << "no pure-ftpd";
  testing::TFtpsServer server(Path("server"));
  ASSERT_TRUE(server.Start());
  std::ofstream(Path("home/.netrc"))
      << "machine 127.0.0.1 login site password " << testing::TFtpsServer::kPassword << "\n";
  const std::string to = "--to=ftps://site@127.0.0.1:" + std::to_string(server.Port()) + "/www";
  NoPlantedLinkIsFollowed(server.Root(), [&](bool remove) {
    std::vector<std::string> args = {"publish", to, "--ca-file", server.Certificate()};
    if (remove) args.push_back("--delete");
    args.push_back(Path("site/site.gro"));
    return Zorvik(args);
  });
}

// known_hosts as users leave it: a last line without a line end, a key marked @revoked.
TEST_F(PublishTest, OverSftpKnownHostsKeepsEveryLineAndRevokedKeysAreRefused) {
  if (!fs::exists("/usr/sbin/sshd")) GTEST_SKIP() << "no sshd";
  testing::TSshServer server(Path("server"), Path("home"));
  ASSERT_TRUE(server.Start());
  const std::string to = SftpTo(server);
  const std::string group = Path("site/site.gro");
  const std::string other = "example.org ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIJ5";
  Write("home/.ssh/known_hosts", other);  // no line end
  auto run = Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string known = Read("home/.ssh/known_hosts");
  EXPECT_TRUE(known.starts_with(other + "\n[127.0.0.1]:")) << known;
  EXPECT_EQ(Zorvik({"publish", to, group}).status, 0) << "the key stored is not found again";

  // The same key marked revoked: refused, also when its fingerprint is given.
  const std::string key = Slurp(Path("server/host.pub"));
  Write("home/.ssh/known_hosts", "@revoked * " + key.substr(0, key.rfind(' ')) + "\n");
  Write("site/public/style/site.css", "p { margin: 9px; }\n");
  run = Zorvik({"publish", to, "--accept-host-key", server.Fingerprint(), group});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("@revoked"), std::string::npos) << run.err;
  EXPECT_NE(Slurp(Path("www/style/site.css")), Read("site/public/style/site.css"));

  // A password written in the address is refused without being shown.
  run = Zorvik({"publish", "--to=sftp://me:Secret-pw@127.0.0.1/www", group});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.find("Secret-pw"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("sftp://me@127.0.0.1/www"), std::string::npos) << run.err;
}

// A publish that holds an FTP password and crashes (here: aborted while its server keeps
// silent) leaves no core dump with the password in it.
TEST_F(PublishTest, AProcessHoldingAPasswordLeavesNoCoreDump) {
  if (Slurp("/proc/sys/kernel/core_pattern").starts_with("|"))
    GTEST_SKIP() << "core dumps go to a program here, not to a file";
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(silent, 4);
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string password = "Core-dump-secret-4711";
  std::ofstream(Path("home/.netrc"))
      << "machine 127.0.0.1 login site password " << password << "\n";
  fs::create_directories(Path("cores"));
  testing::TBackground publish;
  publish.Start(
      {"/bin/sh", "-c",
       "cd '" + Path("cores") + "' && ulimit -c unlimited && exec " + ZORVIK_BINARY +
           " publish --to=ftps://site@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
           "/www '" + Path("site/site.gro") + "'"},
      Path("publish.log"));
  // It has read the password and connects: the server never greets it.
  pollfd wait{silent, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 20000), 1) << Slurp(Path("publish.log"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(publish.Pid(), SIGABRT);
  EXPECT_EQ(publish.Wait(), -1);
  ::close(silent);
  for (const auto& [path, bytes] : Files(dir_)) {
    if (path != "home/.netrc") {
      EXPECT_EQ(bytes.find(password), std::string::npos) << path << " holds the password";
    }
  }
}

TEST_F(PublishTest, OverFtpsThePasswordComesFromNetrcAndIsWrittenNowhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "pure-ftpd's virtual users need root";
  if (!fs::exists("/usr/sbin/pure-ftpd")) GTEST_SKIP() << "no pure-ftpd";
  testing::TFtpsServer server(Path("server"));
  ASSERT_TRUE(server.Start());
  const std::string to = "--to=ftps://site@127.0.0.1:" + std::to_string(server.Port()) + "/www";
  const std::string group = Path("site/site.gro");
  const std::string password = testing::TFtpsServer::kPassword;

  auto run = Zorvik({"publish", to, group});  // no password anywhere, no terminal
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no password for site@127.0.0.1"), std::string::npos) << run.err;

  std::ofstream(Path("home/.netrc"))
      << "machine 127.0.0.1 login site password " << password << "\n";
  run = Zorvik({"publish", to, group});  // the test's certificate is not trusted
  EXPECT_EQ(run.status, 1);
  // Seen while it runs, the command line and environment of the process hold no password.
  testing::TBackground running;
  running.Start({ZORVIK_BINARY, "publish", to, "--ca-file", server.Certificate(), group},
                Path("publish.log"));
  const std::string proc = "/proc/" + std::to_string(running.Pid());
  std::string cmdline;
  for (int i = 0; i < 100000 && !cmdline.starts_with(ZORVIK_BINARY); ++i)
    cmdline = Slurp(proc + "/cmdline");
  EXPECT_TRUE(cmdline.starts_with(ZORVIK_BINARY));  // seen after the exec
  EXPECT_EQ((cmdline + Slurp(proc + "/environ")).find(password), std::string::npos);
  EXPECT_EQ(running.Wait(), 0);
  // Its output (in publish.log, looked through for the password with the other files).
  EXPECT_NE(Slurp(Path("publish.log"))
                .find("sent style/site.css\nsent about.html\nsent index.html\nsent news.html\n"),
            std::string::npos);
  EXPECT_EQ(Slurp(server.Root() + "/www/news.html"), Read("site/public/news.html"));
  Write("site/public/style/site.css", "p { margin: 0; }\n");
  run = Zorvik({"publish", to, "--ca-file", server.Certificate(), group});
  EXPECT_EQ(Sent(run), "sent style/site.css\n");
  EXPECT_EQ(Slurp(server.Root() + "/www/style/site.css"), Read("site/public/style/site.css"));

  EXPECT_EQ(run.out.find(password) + run.err.find(password), 2 * std::string::npos);
  for (const auto& [path, bytes] : Files(dir_)) {
    if (path != "home/.netrc") {
      EXPECT_EQ(bytes.find(password), std::string::npos) << path;
    }
  }
  for (const auto& [path, bytes] : Files(server.Root()))
    EXPECT_EQ(bytes.find(password), std::string::npos) << path;

  // Plain FTP only when asked for, and never without saying so.
  run = Zorvik({"publish", "--to=ftp://site@127.0.0.1:1/www", group});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--insecure-ftp"), std::string::npos);
}

}  // namespace
}  // namespace zorvik
