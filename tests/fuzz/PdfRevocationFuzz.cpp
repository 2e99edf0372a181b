// Reads arbitrary bytes as an OCSP response, as a CRL and as a signature's contents, against a fixed
// certificate and its issuer (the seeds are real answers about this pair). None of these may throw.
#include "engine/signing/PdfRevocation.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/X509Certificate.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace quorin::pdfengine::signing;

// Passed as the issuer to both revocation checks. The seeds answer about this pair, so replacing
// either certificate means making new seeds as well.
const char issuerPem[] = R"(-----BEGIN CERTIFICATE-----
MIIBiTCCAS+gAwIBAgIUYdvxi0L3XbpitH0+l67mzKrQiEYwCgYIKoZIzj0EAwIw
EjEQMA4GA1UEAwwHRnV6eiBDQTAeFw0yNjEyMTcwMzIzMzVaFw0zNjEyMTQwMzIz
MzVaMBIxEDAOBgNVBAMMB0Z1enogQ0EwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNC
AARFj3Y5cFCagIsLcSWYIC0MndiJ70b90lgs/mYbVRGnFRFtsW0RVcBZPhhwSb/V
TOR7u333sJgjdhe+tA+kx1j9o2MwYTAdBgNVHQ4EFgQUkVVEQoiVt01H2LYIofqR
LmmvmxMwHwYDVR0jBBgwFoAUkVVEQoiVt01H2LYIofqRLmmvmxMwDwYDVR0TAQH/
BAUwAwEB/zAOBgNVHQ8BAf8EBAMCAQYwCgYIKoZIzj0EAwIDSAAwRQIgAU1M0Jjm
kPm6oG5en66+Z6qwBxwNsHfp4Q0TZhPKy3oCIQCFH4T1JSRnMu7id9OGbyCjPsR9
6Mi//XpNqmGTaKpOsA==
-----END CERTIFICATE-----
)";

// The certificate whose status the checks look up; it has to stay the one issued by the
// certificate above.
const char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBvzCCAWagAwIBAgICEjQwCgYIKoZIzj0EAwIwEjEQMA4GA1UEAwwHRnV6eiBD
QTAeFw0yNjEyMTcwMzIzMzZaFw0zNjEyMTQwMzIzMzZaMBQxEjAQBgNVBAMMCUZ1
enogTGVhZjBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABM9S3oPykfy/1gkn4ynj
0gcii18L1D8rtAqiD7ZaHTlhuzyC1sGFymGc3xOvZBj3wIJNArV9/Ta278JcVqoH
FSajgakwgaYwLgYDVR0fBCcwJTAjoCGgH4YdaHR0cDovL2NybC5leGFtcGxlLmNv
bS9jYS5jcmwwNAYIKwYBBQUHAQEEKDAmMCQGCCsGAQUFBzABhhhodHRwOi8vb2Nz
cC5leGFtcGxlLmNvbS8wHQYDVR0OBBYEFLieyTzd5HkFlK/i2/87msdNt8eaMB8G
A1UdIwQYMBaAFJFVREKIlbdNR9i2CKH6kS5pr5sTMAoGCCqGSM49BAMCA0cAMEQC
IDoJW6/wsLa50OPKsox0BDl4QuLT0IpncoDUPdq5wxe9AiAQfk/2rqgW5jkQJYIM
4qMXOAXeWkmoWGhhwJ0Ufq6ARA==
-----END CERTIFICATE-----
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Function statics are parsed on the first input only and then reused, which keeps the cost of
    // each run on the readers under test.
    static const X509Certificate issuer = X509Certificate::FromEncoded(QByteArray(issuerPem));
    static const X509Certificate certificate = X509Certificate::FromEncoded(QByteArray(certificatePem));
    // The same bytes go to every reader in full, with no selector byte, so a seed of any of the
    // formats works as it is. The calls are not wrapped in OnlyDocumentedFailures: an exception of
    // any type leaves the target and counts as a finding.
    const QByteArray bytes = vellix::fuzz::Bytes(data, size);
    (void)PdfRevocation::BasicResponse(bytes);
    (void)PdfRevocation::CheckOcsp(bytes, certificate, issuer);
    (void)PdfRevocation::CheckCrl(bytes, certificate, issuer);
    (void)PdfSigner::TrimDer(bytes);
    return 0;
}
