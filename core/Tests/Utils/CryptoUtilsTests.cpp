#include "core/Sources/Utils/CryptoUtils.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Crypto/Base64.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using ZelCore::CryptoError;
using ZelCore::CryptoUtils;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

template <class Fn>
void expectCryptoError(Fn&& fn, CryptoError::Code code) {
  try {
    fn();
    ADD_FAILURE() << "no error";
  } catch (const CryptoError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

// Expected text computed independently (Python's cryptography package: AES-GCM under
// SHA-256("correct horse battery staple"), nonce 00 01 … 0B).
TEST(CryptoUtilsSealedForm, MatchesAFixedVectorByteForByte) {
  const Platform::SecureRandomSource countingNonce = [](std::span<std::uint8_t> buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i);
    return 0;
  };
  const auto sealed = CryptoUtils::encryptData(bytesOf("Hallo W\xC3\xB6rld, plan the trip"),
                                               "correct horse battery staple", countingNonce);
  EXPECT_EQ(Platform::Base64::encode(sealed),
            "AAECAwQFBgcICQoLX6ywPwONtSl95tS8aYrk0QccwMaZJDcOyoZSrKn3lF56ObdOQrV3bykdRg==");
  EXPECT_EQ(CryptoUtils::decryptString(
                "AAECAwQFBgcICQoLX6ywPwONtSl95tS8aYrk0QccwMaZJDcOyoZSrKn3lF56ObdOQrV3bykdRg==",
                "correct horse battery staple"),
            "Hallo W\xC3\xB6rld, plan the trip");
  // The empty text: 28 bytes, 40 characters.
  EXPECT_EQ(CryptoUtils::decryptString("AAECAwQFBgcICQoLXdT5ju9VM5TWZLUgY+7Fbg==",
                                       "correct horse battery staple"),
            "");
}

TEST(CryptoUtilsSealedForm, FreshNonceEachTimeAndRoundTrips) {
  const std::string first = CryptoUtils::encryptString("", "code");
  const std::string second = CryptoUtils::encryptString("", "code");
  EXPECT_EQ(first.size(), 40U);
  EXPECT_NE(first, second);
  EXPECT_EQ(CryptoUtils::decryptString(first, "code"), "");
  EXPECT_EQ(CryptoUtils::decryptString(second, "code"), "");
  const auto sealed = CryptoUtils::encryptData({}, "code");
  EXPECT_EQ(sealed.size(), 28U);
  EXPECT_TRUE(CryptoUtils::decryptData(sealed, "code").empty());
}

TEST(CryptoUtilsFailures, TamperedOrForeignValuesFail) {
  const std::string sealed = CryptoUtils::encryptString("buy milk", "code");
  auto bytes = *Platform::Base64::decode(sealed);
  bytes[14] ^= 0x01;  // one ciphertext bit
  EXPECT_THROW(CryptoUtils::decryptData(bytes, "code"), Platform::AesGcmError);
  // Another passphrase is the cipher's authentication failure, not a CryptoError.
  try {
    CryptoUtils::decryptString(sealed, "other code");
    ADD_FAILURE() << "opened under the wrong passphrase";
  } catch (const Platform::AesGcmError& error) {
    EXPECT_EQ(error.kind(), Platform::AesGcmError::Kind::authenticationFailure);
  }
  for (const std::string& text : std::vector<std::string>{"", "AAAA", "plain never-encrypted value",
                                                          "Zm9v\n", std::string(36, 'A')}) {  // 36 chars decode to 27 bytes
    SCOPED_TRACE(text);
    expectCryptoError([&] { CryptoUtils::decryptString(text, "code"); },
                      CryptoError::Code::invalidDecryption);
  }
  expectCryptoError([] { CryptoUtils::decryptData(std::vector<std::uint8_t>(27), "code"); },
                    CryptoError::Code::invalidDecryption);
  // A passphrase without a UTF-8 form.
  expectCryptoError([] { CryptoUtils::encryptString("x", "\xFF\xFE"); },
                    CryptoError::Code::invalidRecoveryCode);
  // Bytes sealed through the byte form that are no text do not come back as one.
  const auto binary = CryptoUtils::encryptData(std::vector<std::uint8_t>{0xC3, 0x28}, "code");
  expectCryptoError([&] { CryptoUtils::decryptString(Platform::Base64::encode(binary), "code"); },
                    CryptoError::Code::invalidDecryption);
}

TEST(CryptoUtilsRandomText, DrawsFromTheAlphabetAndFallsBackSafely) {
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";
  const std::string text = CryptoUtils::randomNonceString(32);
  EXPECT_EQ(text.size(), 32U);
  EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos);

  // Byte b gives alphabet[b mod 64].
  const Platform::SecureRandomSource fixed = [](std::span<std::uint8_t> buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 37);
    return 0;
  };
  const std::string mapped = CryptoUtils::randomNonceString(8, fixed);
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    EXPECT_EQ(mapped[i], alphabet[(i * 37 % 256) % 64]);
  }

  // First call fails, the fallback's draw succeeds: 32 upper-case hex digits, and an error logged.
  const Platform::LogRecorder recorder;
  int calls = 0;
  const Platform::SecureRandomSource failsOnce = [&](std::span<std::uint8_t> buffer) {
    if (calls++ == 0) return -25291;
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0xAB});
    return 0;
  };
  const std::string fallback = CryptoUtils::randomNonceString(5, failsOnce);
  EXPECT_THAT(fallback, ::testing::MatchesRegex("[0-9A-F]{32}"));
  const auto entries = recorder.entries("Crypto");
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].level, Platform::LogLevel::error);
  EXPECT_EQ(entries[0].message,
            "Secure nonce generation failed with OSStatus -25291; using UUID fallback");

  // Both draws fail: no guessable text, an error instead.
  const Platform::SecureRandomSource broken = [](std::span<std::uint8_t>) { return -1; };
  EXPECT_THROW(CryptoUtils::randomNonceString(32, broken), Platform::SecureRandomError);
}

TEST(CryptoUtilsDigest, Sha256Hex) {
  EXPECT_EQ(CryptoUtils::sha256("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace

namespace {

// The escrow of the recovery code is sealed on one device with the password and opened on another
// with the key kept in the keyring (and the other way round): both forms are one cipher.
TEST(CryptoUtilsKeyForm, OpensWhatThePassphraseFormSealsAndTheReverse) {
  const std::string password = "analytical-engine";
  const std::string code = "Q7xk2PzR9mVw4TnB8cLd3HfY6gJs1aEu";
  const auto key = CryptoUtils::symmetricKey(password);
  EXPECT_EQ(CryptoUtils::decryptString(CryptoUtils::encryptString(code, password), key), code);
  EXPECT_EQ(CryptoUtils::decryptString(CryptoUtils::encryptString(code, key), password), code);
  const auto otherKey = CryptoUtils::symmetricKey("another password");
  EXPECT_ANY_THROW((void)CryptoUtils::decryptString(CryptoUtils::encryptString(code, password), otherKey));
  expectCryptoError([&] { (void)CryptoUtils::decryptString("not base64!", key); },
                    CryptoError::Code::invalidDecryption);
}

}  // namespace
