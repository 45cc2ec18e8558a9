# cmake -DCA_SOURCE=<pem> -DOUTPUT=<cpp> -DTEMPLATE=<in> -P EmbedRootCa.cmake
file(READ "${CA_SOURCE}" CA_PEM)
if(NOT CA_PEM MATCHES "-----BEGIN CERTIFICATE-----")
  message(FATAL_ERROR "${CA_SOURCE} holds no PEM certificate")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
