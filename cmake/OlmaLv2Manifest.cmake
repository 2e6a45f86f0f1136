# Mends the Turtle files that the framework's LV2 helper writes into the bundle, so that the LV2
# specification's own validator (lv2_validate) finds no error in them. Run after the helper:
#   cmake -DBUNDLE=<path of ZIV-OLMA.lv2> -DURI=<plug-in URI> -P OlmaLv2Manifest.cmake
# Each mend is a plain text replacement that does nothing where the framework already writes it right.

foreach(file dsp.ttl ui.ttl manifest.ttl)
    if(NOT EXISTS "${BUNDLE}/${file}")
        message(FATAL_ERROR "${BUNDLE}/${file} is missing: the framework's LV2 helper did not run")
    endif()
    file(READ "${BUNDLE}/${file}" ${file})
endforeach()

# The plug-in is a doap:Project (the subject of doap:maintainer and doap:release).
string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin , doap:Project ;" dsp.ttl "${dsp.ttl}")
# Port properties belong to ports: a switch parameter keeps its two scale points.
string(REGEX REPLACE "\tlv2:portProperty lv2:enumeration[^;\n]*;\n" "" dsp.ttl "${dsp.ttl}")
# No maker's web page or e-mail address is set: an empty <> would name the file itself.
string(REPLACE "\t\tfoaf:homepage <> ;\n" "" dsp.ttl "${dsp.ttl}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp.ttl "${dsp.ttl}")

# ui:noUserResize is a feature, not extension data; opts:interface is extension data, not a feature.
string(REGEX REPLACE "(lv2:extensionData[^;]*)\t\tui:noUserResize ,\n" "\\1" ui.ttl "${ui.ttl}")
string(REGEX REPLACE "(lv2:optionalFeature[^;]*)\t\topts:interface ,\n" "\\1" ui.ttl "${ui.ttl}")

# The factory presets store the program number under a property the bundle never declares.
set(program "<${URI}:Program>")
string(FIND "${manifest.ttl}" "${program}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property>" declared)
if(declared EQUAL -1)
    string(APPEND manifest.ttl "${program}\n"
        "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:comment \"The index of a factory preset\" ;\n"
        "\trdfs:range xsd:int .\n")
endif()

foreach(file dsp.ttl ui.ttl manifest.ttl)
    file(WRITE "${BUNDLE}/${file}" "${${file}}")
endforeach()
