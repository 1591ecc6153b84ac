#include "tavhost/http/http_url.h"

#include <gtest/gtest.h>

namespace {

using http::WithoutUserInfo;

TEST(HttpUrl, OthersSeeNoPasswords) {
  EXPECT_EQ(WithoutUserInfo("http://host/a@b?c@d"), "http://host/a@b?c@d");
  EXPECT_EQ(WithoutUserInfo("HTTPS://me:secret@host:1/a@b"), "HTTPS://***@host:1/a@b");
  EXPECT_EQ(WithoutUserInfo("http://secret@host"), "http://***@host");
  EXPECT_EQ(WithoutUserInfo("http://a@b@host?x"), "http://***@host?x");
  EXPECT_EQ(WithoutUserInfo("http://@host/"), "http://***@host/");
  EXPECT_EQ(WithoutUserInfo(""), "");
  // What is no URL: nobody knows which part the password is.
  EXPECT_EQ(WithoutUserInfo("http://me:se/cret@host/"), "***@host/");
  EXPECT_EQ(WithoutUserInfo("http://me:se cret@host/"), "***@host/");
  EXPECT_EQ(WithoutUserInfo("htp://me:secret@host/"), "***@host/");
  EXPECT_EQ(WithoutUserInfo("me:secret@host"), "***@host");
}

}  // namespace
