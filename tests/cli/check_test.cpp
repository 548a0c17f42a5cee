// zorvik check on a site with one of each fault: exactly the expected findings, with their
// lines, and external addresses against a real server on the loopback.
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "cli/cli_fixture.h"
#include "support/loopback.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

class CheckTest : public testing::CliTest {
 protected:
  CheckTest() : CliTest("zorvik-check-") {}

  void MakeSite() {
    for (const char* folder : {"site/pages", "site/style", "site/out/sub", "site/out/docs"}) {
      fs::create_directories(dir_ / folder);
    }
    Write("site/pages/page.tmpl",
          "<!DOCTYPE html>\n"
          "<html><head><meta charset=\"Shift_JIS\"><title>{$Title}</title>\n"
          "<link rel=\"stylesheet\" href=\"../style/site.css\"></head><body>\n"
          "{$Body}\n"
          "</body></html>");
    Write("site/pages/index.dat",
          "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../out/index.html\n"
          "$Title 表紙\n[Body]\n"
          "<a href=\"gone.html\">gone</a> <a href=\"other.html#here\">ok</a>\n"
          "<img src=\"../style/Logo.png\"> <img src=\"../style/logo.png\" "
          "srcset=\"../style/logo.png 1x, ../style/big.png 2x\">\n"
          "<a href=\"other.html#nowhere\">x</a> <a href=\"sub/\">x</a> <a href=\"docs/\">x</a>\n"
          "<p id=\"a\">one</p><p id=\"a\">two</p> {$Unfilled}\n"
          "<a href=\"http://example.invalid/\">x</a> <a href=\"mailto:a@example.jp\">x</a> "
          "<a href=\"/out/other.html\">x</a> <a href=\"../../outside.html\">x</a>\n"
          "[/Body]");
    // Declares UTF-8 twice; its page source is UTF-8 but for a stray byte, which the page keeps.
    Write("site/pages/other.tmpl",
          "<html><head><meta charset=\"UTF-8\"><meta charset=\"utf-8\"></head>\n"
          "<body><h1 id=\"here\">{$Title}見出し</h1></body></html>");
    std::ofstream(dir_ / "site/pages/other.dat", std::ios::binary)
        << "@Template {$DataFolder}other.tmpl\r\n@WriteFile {$DataFolder}../out/other.html\r\n"
           "$Title 別のページ、その見出しです\xFF";
    Write("site/pages/lonely.dat",
          "@Template {$DataFolder}lonely.tmpl\n@WriteFile {$DataFolder}../out/lonely.html");
    Write("site/pages/lonely.tmpl",
          "<html>\n<head></head><body><a href=\"index.html\">top</a></body></html>");
    Write("site/style/site.css",
          "body { margin: 0 }\n/* url(commented.png) */\nh1 { background: url(\"missing.png\") }");
    Write("site/style/logo.png", "png");
    Write("site/out/docs/index.html", "<meta charset=\"Shift_JIS\">docs");
    Write("site/site.gro",
          "{$GRODataFolder}pages/index.dat\n{$GRODataFolder}pages/other.dat\n"
          "{$GRODataFolder}pages/lonely.dat");
  }
  std::string Out(const std::string& name) { return Path("site/out/" + name); }
};

TEST_F(CheckTest, OneOfEachFaultGivesExactlyItsFinding) {
  MakeSite();
  const auto run = Zorvik({"check", Path("site/site.gro")});
  const std::string index = Out("index.html");
  const std::string source = Path("site/pages/index.dat");
  EXPECT_EQ(run.status, 1);
  // Each address at the page source's line that holds it, the page's line after it.
  const std::string findings[] = {
      source + ": warning: (警　告)未変換のタグが残っている可能性があります",
      source + ":5: error: no such file: gone.html (" + index + ":4)",
      source +
          ":6: error: no such file: ../style/Logo.png (logo.png is there: letter case "
          "counts) (" +
          index + ":5)",
      source + ":6: error: no such file: ../style/big.png (" + index + ":5)",
      source + ":7: error: no id \"nowhere\" in other.html (" + index + ":6)",
      source + ":7: error: no such file: sub/ (" + index + ":6)",
      source + ":8: warning: duplicate id \"a\" (first on the page's line 7) (" + index + ":7)",
      source + ":8: error: conversion tag left unfilled: {$Unfilled} (" + index + ":7)",
      source + ":9: error: no such file: ../../outside.html (above the site) (" + index + ":8)",
      Path("site/pages/other.tmpl") + ":1: warning: a second charset declaration: utf-8 (" +
          Out("other.html") + ":1)",
      Out("other.html") + ":2: error: the bytes are not UTF-8 (declared on line 1)",
      Path("site/pages/lonely.tmpl") +
          ":2: warning: no charset declared (browsers will guess; add <meta "
          "charset=\"Shift_JIS\">) (" +
          Out("lonely.html") + ":1)",
      Out("lonely.html") + ":1: note: no other page links here",
      Path("site/style/site.css") + ":3: error: no such file: missing.png",
  };
  for (const std::string& finding : findings) {
    EXPECT_NE(run.err.find(finding + "\n"), std::string::npos) << finding << "\n---\n" << run.err;
  }
  EXPECT_NE(run.err.find("zorvik: check: 3 pages, 9 errors, 7 warnings, 1 note; 1 external address "
                         "not fetched (--external fetches them)\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "site/out/index.html"));  // checked in memory, nothing written

  // --written reads the pages on disk: none there yet.
  const auto unwritten = Zorvik({"check", "--written", Path("site/site.gro")});
  EXPECT_EQ(unwritten.status, 1);
  EXPECT_NE(unwritten.err.find(index + ":1: error: the page is not written"), std::string::npos)
      << unwritten.err;
}

// A broken link in a template that several pages share is one finding at the template's line,
// with the number of pages; an address put together from two tags is given at the page's line.
TEST_F(CheckTest, AFaultInASharedTemplateIsReportedOnceAtItsLine) {
  fs::create_directories(dir_ / "site/out");
  Write("site/t.tmpl",
        "<meta charset=\"Shift_JIS\">\n<a href=\"nav.html\">nav</a>\n<a "
        "href=\"{$Dir}/{$Name}\">x</a>\n");
  for (const char* page : {"a", "b", "c"}) {
    Write(std::string("site/") + page + ".dat",
          "@Template {$DataFolder}t.tmpl\n@WriteFile {$DataFolder}out/" + std::string(page) +
              ".html\n$Dir sub\n$Name " + page + ".html\n");
  }
  Write("site/site.gro", "{$GRODataFolder}a.dat\n{$GRODataFolder}b.dat\n{$GRODataFolder}c.dat\n");
  const auto run = Zorvik({"check", Path("site/site.gro")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(Path("site/t.tmpl") + ":2: error: no such file: nav.html (" +
                         Out("a.html") + ":2 and 2 other pages)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("nav.html (" + Out("b.html")), std::string::npos) << run.err;
  EXPECT_NE(
      run.err.find(Out("b.html") + ":3: error: no such file: sub/b.html (no page source, import or "
                                   "template holds it as written)\n"),
      std::string::npos)
      << run.err;
}

// A page whose generation fails is reported with its error, and checks no less of the pages
// after it (the batch writes none of them); a lone failing page is its error, not a usage error.
TEST_F(CheckTest, AGenerationErrorHidesNoOtherPagesFindings) {
  fs::create_directories(dir_ / "site/out");
  Write("site/t.tmpl", "<meta charset=\"Shift_JIS\">\n{$Body}\n");
  Write("site/a.dat", "@Bogus\n@Template {$DataFolder}t.tmpl\n@WriteFile {$DataFolder}out/a.html");
  Write("site/b.dat",
        "@Template {$DataFolder}t.tmpl\n@WriteFile {$DataFolder}out/b.html\n"
        "$Body <a href=\"gone.html\">x</a> <a href=\"a.html\">a</a>");
  Write("site/site.gro", "{$GRODataFolder}a.dat\n{$GRODataFolder}b.dat");
  const std::string bogus = ":1: error: (エラー)未定義のシステムコマンドです(0):bogus\n";
  auto run = Zorvik({"check", Path("site/site.gro")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(Path("site/a.dat") + bogus), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(Path("site/b.dat") + ":3: error: no such file: gone.html ("),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 page, 3 errors"), std::string::npos) << run.err;  // a.html too

  run = Zorvik({"check", Path("site/a.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(Path("site/a.dat") + bogus), std::string::npos) << run.err;
}

// Vim's quickfix list, with its own default error format, takes check's output to the page
// source line that wrote the address.
TEST_F(CheckTest, VimsQuickfixJumpsToTheSourceLine) {
  MakeSite();
  std::ofstream(Path("errors.txt"), std::ios::binary)
      << Zorvik({"check", Path("site/site.gro")}).err;
  const auto vim =
      testing::RunProcess({"/usr/bin/vim", "-es", "-N", "-u", "NONE", "-i", "NONE", "-c",
                           "cfile " + Path("errors.txt"), "-c",
                           "call writefile(map(filter(getqflist(), 'v:val.valid'), "
                           "'fnamemodify(bufname(v:val.bufnr), \":p\") . \":\" . v:val.lnum'), '" +
                               Path("places.txt") + "')",
                           "-c", "qa!"},
                          "");
  const std::string places = Read("places.txt");
  EXPECT_NE(places.find(Path("site/pages/index.dat") + ":5\n"), std::string::npos)
      << places << vim.err;
  EXPECT_NE(places.find(Path("site/style/site.css") + ":3\n"), std::string::npos) << places;
}

// The sites that ship check clean: the example site and a starter site.
TEST_F(CheckTest, TheShippedSitesCheckClean) {
  fs::copy(fs::path(ZORVIK_SOURCE_DIR) / "examples/site", dir_ / "example",
           fs::copy_options::recursive);
  ASSERT_EQ(Zorvik({"new", Path("starter")}).status, 0);
  for (const char* group : {"example/site.gro", "starter/site.gro"}) {
    const auto run = Zorvik({"check", Path(group)});
    EXPECT_EQ(run.status, 0) << group << run.err;
    EXPECT_NE(run.err.find(", 0 errors, 0 warnings, 0 notes;"), std::string::npos) << run.err;
  }
}

// In a site whose pages lie in public/, an address starting with "/" is taken from public/,
// the web root, not from the folder that also holds the page sources.
TEST_F(CheckTest, AddressesFromTheRootAreTakenFromTheWebRoot) {
  fs::create_directories(dir_ / "site/pages");
  fs::create_directories(dir_ / "site/public/style");
  Write("site/public/style/site.css", "h1 { color: navy; }");
  Write("site/pages/page.tmpl",
        "<html><head><meta charset=\"Shift_JIS\"><link rel=\"stylesheet\" "
        "href=\"{$Sheet}\"></head><body><a href=\"{$Home}\">{$Title}</a></body></html>");
  Write("site/pages/index.dat",
        "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../public/index.html\n"
        "$Sheet style/site.css\n$Home /index.html\n$Title 表紙");
  Write("site/pages/post.dat",
        "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../public/blog/post.html\n"
        "$Sheet /style/site.css\n$Home /\n$Title 記事");
  Write("site/site.gro", "{$GRODataFolder}pages/index.dat\n{$GRODataFolder}pages/post.dat");
  const auto run = Zorvik({"check", Path("site/site.gro")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("2 pages, 0 errors"), std::string::npos) << run.err;
}

// Links to paths the system cannot look at (a name too long, a loop of links, a folder that may
// not be read) are findings at their lines with the system's reason, and so is a link to a file
// outside the site's folder; the check goes on.
TEST_F(CheckTest, AnUnreachableLinkIsAFindingWithTheSystemsReason) {
  fs::create_directories(dir_ / "private");
  Write("private/secret.txt", "the user's own");
  fs::create_directories(dir_ / "site/out/locked");
  fs::create_symlink("loop", dir_ / "site/out/loop");
  Write("site/t.tmpl", "<meta charset=\"Shift_JIS\">\n{$Body}\n");
  Write("site/index.dat",
        "@Template {$DataFolder}t.tmpl\n@WriteFile {$DataFolder}out/index.html\n"
        "[Body]\n<a href=\"" +
            std::string(300, 'a') +
            "/x.html\">long</a>\n"
            "<a href=\"loop/x.html\">loop</a>\n<a href=\"locked/x.html\">locked</a>\n"
            "<a href=\"gone.html\">gone</a>\n<a href=\"../../private/secret.txt\">out</a>\n"
            "[/Body]");
  fs::permissions(dir_ / "site/out/locked", fs::perms::none);
  const auto run = Zorvik({"check", Path("site/index.dat")});
  fs::permissions(dir_ / "site/out/locked", fs::perms::owner_all);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string source = Path("site/index.dat");
  const std::string page = " (" + Path("site/out/index.html");
  for (const std::string& finding :
       {source + ":4: error: cannot be reached: File name too long" + page + ":2)",
        source + ":5: error: cannot be reached: Too many levels of symbolic links" + page + ":3)",
        source + ":7: error: no such file: gone.html" + page + ":5)",
        source + ":8: error: outside the site: not published" + page + ":6)"}) {
    EXPECT_NE(run.err.find(finding + "\n"), std::string::npos) << finding << "\n" << run.err;
  }
  // Root reads every folder: the locked one is only unreachable for other users.
  if (::geteuid() != 0) {
    EXPECT_NE(run.err.find(source + ":6: error: cannot be reached: Permission denied"),
              std::string::npos)
        << run.err;
  }
}

// External addresses against a real server: an answer, a chain of redirects, a missing page, a
// server that refuses HEAD, and one that never answers; the answers are kept a day.
TEST_F(CheckTest, ExternalAddressesAreFetched) {
  httplib::Server server;
  server.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("ok", "text/plain");
  });
  server.Get("/moved",
             [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/moved2", 301); });
  server.Get("/moved2",
             [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok", 301); });
  server.Get("/nohead", [](const httplib::Request& q, httplib::Response& r) {
    if (q.method == "HEAD")
      r.status = 405;
    else
      r.set_content("ok", "text/plain");
  });
  server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    r.set_content("late", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&server] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  fs::create_directories(dir_ / "site/pages");
  Write("site/pages/page.tmpl",
        "<html><head><meta charset=\"Shift_JIS\"></head><body>\n<a href=\"" + base +
            "/ok\">1</a>\n<a href=\"" + base + "/moved\">2</a>\n<a href=\"" + base +
            "/missing\">3</a>\n<a href=\"" + base + "/nohead\">4</a>\n<a href=\"" + base +
            "/slow\">5</a>\n</body></html>");
  Write("site/pages/index.dat",
        "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../out/index.html");
  ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
  const auto run = Zorvik({"check", "--external", "--timeout", "1", Path("site/pages/index.dat")});
  ::unsetenv("XDG_CACHE_HOME");
  server.stop();
  serving.join();
  const std::string page = Path("site/out/index.html");
  const std::string tmpl = Path("site/pages/page.tmpl");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(tmpl + ":4: error: external address " + base + "/missing answers 404 (" +
                         page + ":4)\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(
      run.err.find(tmpl + ":6: error: external address " + base + "/slow cannot be reached: "),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 errors"), std::string::npos) << run.err;
  // Kept for a day: the answers, not the failure.
  const std::string cache = Read("cache/zorvik/external-links");
  EXPECT_NE(cache.find("\t200\t" + base + "/ok\n"), std::string::npos) << cache;
  EXPECT_NE(cache.find("\t404\t" + base + "/missing\n"), std::string::npos) << cache;
  EXPECT_EQ(cache.find("/slow"), std::string::npos) << cache;
}

// Addresses that wait their turn for a busy host still get their whole time limit; a redirect
// that loops or leaves the web is an error and is not kept; the cache holds no password and is
// never written through a link planted at its name.
TEST_F(CheckTest, ExternalAddressesInAQueueLoopsAndTheCacheAreHandledSafely) {
  httplib::Server server;
  server.Get(R"(/slow/\d+)", [](const httplib::Request&, httplib::Response& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    r.set_content("ok", "text/plain");
  });
  server.Get("/loop",
             [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop", 302); });
  server.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("file:///etc/passwd", 302);
  });
  server.Get("/private", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("ok", "text/plain");
  });
  // A terminal told to set its title and wipe the line, then a forged summary.
  const testing::TCannedServer forger(
      "HTTP/1.1 302 Found\r\nLocation: x:\x1b]0;owned\x07\x1b[2K\rzorvik: check: 0 "
      "errors\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  const std::string forged = "http://127.0.0.1:" + std::to_string(forger.Port()) + "/";
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&server] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  constexpr int kSlow = 12;  // 6 rounds of 0.4 s at 2 a host: 2.4 s, past the 1 s limit
  std::string links;
  for (int i = 0; i < kSlow; ++i)
    links += "<a href=\"" + base + "/slow/" + std::to_string(i) + "\">s</a>\n";
  links += "<a href=\"" + base + "/loop\">l</a>\n<a href=\"" + base + "/to-file\">f</a>\n" +
           "<a href=\"http://me:Cache-pw@127.0.0.1:" + std::to_string(port) + "/private\">p</a>\n" +
           "<a href=\"" + forged + "\">x</a>\n";
  fs::create_directories(dir_ / "site/pages");
  Write("site/pages/page.tmpl",
        "<html><head><meta charset=\"Shift_JIS\"></head><body>\n" + links + "</body></html>");
  Write("site/pages/index.dat",
        "@Template {$DataFolder}page.tmpl\n@WriteFile {$DataFolder}../out/index.html");
  fs::create_directories(Path("cache/zorvik"));
  Write("victim", "the user's own\n");
  fs::create_symlink(Path("victim"), Path("cache/zorvik/external-links"));
  ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
  const auto run = Zorvik({"check", "--external", "--timeout", "1", Path("site/pages/index.dat")});
  ::unsetenv("XDG_CACHE_HOME");
  server.stop();
  serving.join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("/slow/"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("external address " + base + "/loop redirects in a loop"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("external address " + base +
                         "/to-file redirects to file:///etc/passwd, which is not a web address"),
            std::string::npos)
      << run.err;
  EXPECT_NE(
      run.err.find("external address " + forged +
                   " redirects to x:\\x1b]0;owned\\x07\\x1b[2K\\x0dzorvik: check: 0 errors, "),
      std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find_first_of("\x1b\x07\r"), std::string::npos);
  EXPECT_NE(run.err.find("3 errors"), std::string::npos) << run.err;
  EXPECT_EQ(Read("victim"), testing::Page("the user's own\n"));
  ASSERT_FALSE(fs::is_symlink(Path("cache/zorvik/external-links")));
  const std::string cache = Read("cache/zorvik/external-links");
  EXPECT_NE(cache.find("\t200\t" + base + "/slow/11\n"), std::string::npos) << cache;
  EXPECT_NE(cache.find("\t200\t" + base + "/private\n"), std::string::npos) << cache;
  EXPECT_EQ(cache.find("Cache-pw"), std::string::npos) << cache;
  EXPECT_EQ(cache.find("/loop"), std::string::npos) << cache;
  EXPECT_EQ(cache.find("/to-file"), std::string::npos) << cache;
}

}  // namespace
}  // namespace zorvik
