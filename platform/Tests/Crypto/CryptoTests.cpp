/*
 * Checks the cryptographic helpers against fixed vectors, round trips and inputs that must be
 * refused. Hashing, key derivation and one sealing are compared with known bytes, which a round
 * trip alone could not vouch for, since matching mistakes in both directions would cancel out. The
 * tampering tests change one thing at a time, so that each failure has a single cause.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/Crypto/AesGcm.hpp"
#include "platform/Crypto/AesGcmOpener.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/Scrypt.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/Crypto/Sha256.hpp"

namespace {

using Platform::AesGcm;
using Platform::Base64;

// Reads two digits at a time, so "c4bb" gives C4 and BB. A last odd digit is dropped without
// notice, and stoi throws on a pair that does not begin with a hex digit.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Platform::Sha256::hexString(Platform::Sha256::hash(std::string_view("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Platform::Sha256::hexString(Platform::Sha256::hash(std::string_view(""))),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Expected bytes computed independently (Python's cryptography package over the same inputs).
// The vectors of RFC 7914 (their first 32 bytes: the key is a prefix of the longer output), and the
// costs the derivation refuses.
TEST(Scrypt, KnownVectorsAndRefusedCosts) {
  const std::string salt = "NaCl";
  const auto key = Platform::Scrypt::derive("password", std::span(reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size()),
                                            {.n = 1024, .r = 8, .p = 16});
  EXPECT_EQ(Platform::Sha256::hexString(key), "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162");
  const auto empty = Platform::Scrypt::derive("", {}, {.n = 16, .r = 1, .p = 1});
  EXPECT_EQ(Platform::Sha256::hexString(empty), "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442");
  // Each cost breaks one rule and leaves the rest valid: n of 1000 is no power of two, n of 1 is
  // too small, and r and p may not be zero.
  for (const Platform::Scrypt::Cost cost : {Platform::Scrypt::Cost{.n = 1000, .r = 8, .p = 1}, Platform::Scrypt::Cost{.n = 1, .r = 8, .p = 1},
                                            Platform::Scrypt::Cost{.n = 1024, .r = 0, .p = 1}, Platform::Scrypt::Cost{.n = 1024, .r = 8, .p = 0}}) {
    EXPECT_THROW((void)Platform::Scrypt::derive("password", {}, cost), Platform::ScryptError) << cost.n << " " << cost.r << " " << cost.p;
  }
}

TEST(AesGcm, FixedVectorSealsAndOpens) {
  AesGcm::Key key{};
  const auto keyBytes = fromHex("c4bbcb1fbec99d65bf59d85c8cb62ee2db963f0fe106f483d9afa73bd4e39a8a");
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  AesGcm::Nonce nonce{};
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(i);
  const auto plaintext = bytesOf("Hallo W\xC3\xB6rld, plan the trip");

  const AesGcm::SealedBox box = AesGcm::seal(key, nonce, plaintext);
  // The combined form is nonce, ciphertext, tag: 12 + 27 + 16 = 55 bytes here, the ö of the
  // plaintext counting as two. The literal is split in the middle of a byte, so its two halves
  // have to be joined before they are parsed.
  EXPECT_EQ(box.combined(),
            fromHex("000102030405060708090a0b5facb03f038db5297de6d4bc698ae4d1071cc0c69924370eca865"
                    "2aca9f7945e7a39b74e42b5776f291d46"));
  EXPECT_EQ(AesGcm::open(key, nonce, box.ciphertext, box.tag), plaintext);
}

TEST(AesGcm, TamperingFailsAuthentication) {
  const AesGcm::Key key{1, 2, 3};
  const AesGcm::Nonce nonce{9};
  const auto box = AesGcm::seal(key, nonce, bytesOf("secret"));
  // Checks the kind as well as the throw, so an error raised for another reason does not pass as a
  // failed authentication.
  const auto expectAuthFailure = [](auto&& open) {
    try {
      open();
      ADD_FAILURE() << "opened";
    } catch (const Platform::AesGcmError& error) {
      EXPECT_EQ(error.kind(), Platform::AesGcmError::Kind::authenticationFailure);
    }
  };
  auto flippedCiphertext = box.ciphertext;
  flippedCiphertext[0] ^= 1;
  expectAuthFailure([&] { AesGcm::open(key, nonce, flippedCiphertext, box.tag); });
  auto flippedTag = box.tag;
  // Changes the top bit of the last tag byte, which a comparison of a shortened tag would miss.
  flippedTag[15] ^= 0x80;
  expectAuthFailure([&] { AesGcm::open(key, nonce, box.ciphertext, flippedTag); });
  AesGcm::Key otherKey = key;
  otherKey[31] = 7;
  expectAuthFailure([&] { AesGcm::open(otherKey, nonce, box.ciphertext, box.tag); });
}

// Opened in pieces of any size, sealed bytes give what one opening gives; a flipped byte anywhere
// is told at the end.
TEST(AesGcmOpener, PiecesOpenAsTheWholeAndTamperingIsToldAtTheEnd) {
  const AesGcm::Key key{4, 5, 6};
  const AesGcm::Nonce nonce{7};
  // The length is a multiple of neither small piece size: 4096 leaves a last piece of 1699 bytes
  // and 17 leaves one of 9. The 1 MiB piece takes everything in a single update.
  std::vector<std::uint8_t> plaintext(100'003);
  for (std::size_t i = 0; i < plaintext.size(); ++i) plaintext[i] = static_cast<std::uint8_t>(i * 31);
  const auto box = AesGcm::seal(key, nonce, plaintext);
  const auto openInPieces = [&](const std::vector<std::uint8_t>& ciphertext, std::size_t piece, const AesGcm::Tag& tag) {
    Platform::AesGcmOpener opener(key, nonce);
    std::vector<std::uint8_t> out(ciphertext.size());
    for (std::size_t offset = 0; offset < ciphertext.size(); offset += piece) {
      const std::size_t n = std::min(piece, ciphertext.size() - offset);
      // Input and output spans have the same offset and length, since each update writes as many
      // bytes as it reads.
      opener.update(std::span(ciphertext).subspan(offset, n), std::span(out).subspan(offset, n));
    }
    // The tag is checked only here, after out has been filled; until finish accepts it, the bytes
    // in out are unauthenticated.
    opener.finish(tag);
    return out;
  };
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{17}}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(openInPieces(box.ciphertext, piece, box.tag), plaintext);
  }
  auto flipped = box.ciphertext;
  // Byte 70,000 lies in the 18th of 25 pieces of 4096, so further updates follow the damaged one
  // before finish throws.
  flipped[70'000] ^= 1;
  EXPECT_THROW(openInPieces(flipped, 4096, box.tag), Platform::AesGcmError);
  auto flippedTag = box.tag;
  flippedTag[0] ^= 1;
  EXPECT_THROW(openInPieces(box.ciphertext, 4096, flippedTag), Platform::AesGcmError);
}

TEST(Base64, RoundTripsAndRejectsAnythingLoose) {
  for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    SCOPED_TRACE(text);
    const std::string encoded = Base64::encode(bytesOf(text));
    EXPECT_EQ(Base64::decode(encoded), bytesOf(text));
  }
  // Six bytes fill two groups of four characters exactly; two bytes need three characters and one
  // "=" to complete the group.
  EXPECT_EQ(Base64::encode(bytesOf("foobar")), "Zm9vYmFy");
  EXPECT_EQ(Base64::encode(bytesOf("fo")), "Zm8=");
  // Covers missing padding, blanks and line breaks, the URL alphabet, a lone character (6 bits,
  // less than a byte), and padding that is followed by more data.
  for (const std::string bad : {"Zm8", "Zm8 =", " Zm8=", "Zm8=\n", "Zm9v\nYmFy", "Zm-_", "Z===",
                                "Zm=v", "=Zm8", "Zm8=Zm8="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Base64::decode(bad).has_value());
  }
}

TEST(Base64, URLFormWritesNoPaddingAndReadsItEitherWay) {
  const std::vector<std::uint8_t> high = {0xfb, 0xff, 0xfe};  // "+//+" in the standard alphabet
  EXPECT_EQ(Base64::encodeURL(high), "-__-");
  EXPECT_EQ(Base64::decodeURL("-__-"), high);
  for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba"}) {
    SCOPED_TRACE(text);
    const std::string encoded = Base64::encodeURL(bytesOf(text));
    EXPECT_EQ(encoded.find('='), std::string::npos);
    EXPECT_EQ(Base64::decodeURL(encoded), bytesOf(text));
    // The standard encoder can stand in for a padded URL form because these texts produce neither
    // "+" nor "/", the only characters in which the alphabets differ.
    EXPECT_EQ(Base64::decodeURL(Base64::encode(bytesOf(text))), bytesOf(text)) << "padded";
  }
  // Optional padding does not make the rest loose: standard alphabet characters, a wrong number of
  // "=" and blanks are still refused.
  for (const std::string bad : {"Zm8=\n", "+__-", "-_/-", "Z", "Zm8==", "Zm 8", "Zm=8"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Base64::decodeURL(bad).has_value());
  }
}

TEST(SecureRandom, FillsOrThrows) {
  std::vector<std::uint8_t> buffer(64, 0);
  Platform::SecureRandom::fill(Platform::SecureRandom::systemSource(), buffer);
  // A correct source leaves 64 zero bytes with a chance of 1 in 2^512, so the comparison does not
  // make the test flaky.
  EXPECT_NE(buffer, std::vector<std::uint8_t>(64, 0));
  const Platform::SecureRandomSource failing = [](std::span<std::uint8_t>) { return -25; };
  EXPECT_THROW(Platform::SecureRandom::fill(failing, buffer), Platform::SecureRandomError);
}

}  // namespace
