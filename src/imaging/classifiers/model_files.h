// Loads a reader's trained model and tells the log when it cannot be used.
#pragma once

#include <string>

#include "imaging/classifiers/classifier_caffe.h"
#include "imaging/classifiers/classifier_svm.h"

// `readerName` goes into the log line.
bool qvLoadSvmModel(LwcvClassifierSvm& classifier, const std::wstring& path, const std::wstring& readerName);

// Loads `stem` + ".prototxt" and `stem` + ".model"; `mean` is subtracted from every input.
// The network must give at least two output positions: a flag and a character.
bool qvLoadCaffeModel(LwcvClassifierCaffe& classifier, const std::wstring& stem, const cv::Mat& mean,
                      const std::wstring& readerName);
