# Run by the build on the generated serializers (cmake -DFILE=soapC.cpp -P):
# every list deserializer takes each item's slot from the reply's item budget
# before adding it, whatever the item's type and whether it is written out or
# given by reference, so a reply is refused at the first item beyond the limit.
# Fails when the generated code no longer has the shape this relies on.
file(READ "${FILE}" code)
string(REGEX MATCHALL "SOAP_FMAC4 soap_in_std__vectorTemplateOf[A-Za-z_]+\\(" lists "${code}")
string(REGEX MATCHALL "\n\t\ta->emplace_back\\(\\);" slots "${code}")
list(LENGTH lists listCount)
list(LENGTH slots slotCount)
if(listCount EQUAL 0 OR NOT listCount EQUAL slotCount)
  message(FATAL_ERROR "${FILE}: ${listCount} list readers but ${slotCount} item slots; the item count cannot be hooked")
endif()
string(REPLACE "\n\t\ta->emplace_back();"
               "\n\t\tif (!::Vaultra::Soap::SpendListItem(soap))\n\t\t\treturn NULL;\n\t\ta->emplace_back();"
               code "${code}")
file(WRITE "${FILE}" "${code}")
