#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace corvellan::test {

/// A certificate for 127.0.0.1 that nobody trusts by itself, valid from 2020 to 2120. Its key opens
/// nothing but test servers.
inline QSslCertificate loopbackCertificate() {
    return QSslCertificate{QByteArray{R"(-----BEGIN CERTIFICATE-----
MIIBWzCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMjAwMTAxMDAwMDAwWhgPMjEyMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABNH3mezLEdK/M+kb
53RpHUpjc+jBAKLUnjLyx/WqQloLv5DYAqPWwk3Yh9wL3qxo/0/8WWT2/CNsvdjI
qCZMc1ejQzBBMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zAdBgNV
HQ4EFgQUziY5eOuYH0z1I7TabDaJBYrHJ58wCgYIKoZIzj0EAwIDRwAwRAIgXwwh
vDaNbvEoTZgMm6Bt8xP4oWF7nnynTinfvpGFuPcCIEZvgfIyAxtgtn10FwquzjH2
RGNNxlReeojKZm5YvOHt
-----END CERTIFICATE-----
)"}};
}

inline QSslConfiguration loopbackTls() {
    const QSslKey key{QByteArray{R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgktPOwtXloYIvKVzs
MzkkWyAanTxsArxzYzT7EiK2qxyhRANCAATR95nsyxHSvzPpG+d0aR1KY3PowQCi
1J4y8sf1qkJaC7+Q2AKj1sJN2IfcC96saP9P/Flk9vwjbL3YyKgmTHNX
-----END PRIVATE KEY-----
)"},
                      QSsl::Ec};
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(loopbackCertificate());
    configuration.setPrivateKey(key);
    return configuration;
}

/// While it lives, the certificate of the test servers is trusted.
class TrustInLoopback {
public:
    TrustInLoopback() {
        QSslConfiguration trusting = m_usual;
        trusting.addCaCertificate(loopbackCertificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustInLoopback() { QSslConfiguration::setDefaultConfiguration(m_usual); }
    TrustInLoopback(const TrustInLoopback&) = delete;
    TrustInLoopback& operator=(const TrustInLoopback&) = delete;

private:
    const QSslConfiguration m_usual = QSslConfiguration::defaultConfiguration();
};

}  // namespace corvellan::test
